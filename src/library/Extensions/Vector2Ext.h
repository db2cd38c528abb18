#pragma once
// Measures of 2D vectors.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace PlenkLibrary::Extensions {

struct Vector2Ext {
    // The function that measures the play field: it returns the world position of the screen's
    // top-right corner, whose x and y are the half-width and half-height of the visible area.
    using ScreenBoundsSource = glm::vec3 (*)();

    // max(|x|, |y|).
    static float MaximumLength(const glm::vec2& v);
    // (|x| + |y|) * 0.5.
    static float AverageLength(const glm::vec2& v);
    // |x| <= bx and |y| <= by for the current screen bounds (bx, by): a point on the edge is inside.
    // Raises std::logic_error when no screen bounds source has been installed.
    static bool IsInScreen2D(const glm::vec2& v);
    // The same test against given bounds.
    static bool IsInScreen2D(const glm::vec2& v, const glm::vec2& bounds);

    // The game installs its screen measure here at start-up; nullptr uninstalls it.
    static void SetScreenBoundsSource(ScreenBoundsSource source);
    // The current screen bounds (x and y of the installed source's result).
    static glm::vec2 ScreenBounds();
};

} // namespace PlenkLibrary::Extensions
