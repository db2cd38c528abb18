#pragma once
// Measures of 3D vectors.
#include <glm/vec3.hpp>

namespace PlenkLibrary::Extensions {

struct Vector3Ext {
    // max(|x|, |y|, |z|).
    static float MaximumLength(const glm::vec3& v);
    // (|z| + (|x| + |y|)) / 3.
    static float AverageLength(const glm::vec3& v);
    // The 2D screen test on x and y (z is ignored), against the screen bounds source installed
    // with Vector2Ext::SetScreenBoundsSource.
    static bool IsInScreen2D(const glm::vec3& v);
};

} // namespace PlenkLibrary::Extensions
