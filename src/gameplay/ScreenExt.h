#pragma once
// Measures the play field: the visible screen rectangle in world units, centred on the origin.
#include <glm/vec3.hpp>

struct ScreenExt {
    // The world position of the screen's top-right corner; its x and y are the half-width and
    // half-height of the visible area.
    static glm::vec3 GetBounds();
};
