/*
 * Measures 3D vectors by their absolute components and hands the screen test to Vector2Ext, so
 * both share one bounds source and one missing-source error.
 */
#include "library/Extensions/Vector3Ext.h"

#include <cmath>

#include "library/Extensions/Vector2Ext.h"

namespace PlenkLibrary::Extensions {

namespace {
float Larger(float a, float b) { return a > b ? a : b; }
} // namespace

float Vector3Ext::MaximumLength(const glm::vec3& v) { return Larger(Larger(std::fabs(v.x), std::fabs(v.y)), std::fabs(v.z)); }

// The grouping is significant: float addition is not associative, so another order may change the
// last bits.
float Vector3Ext::AverageLength(const glm::vec3& v) { return (std::fabs(v.z) + (std::fabs(v.x) + std::fabs(v.y))) / 3.0f; }

bool Vector3Ext::IsInScreen2D(const glm::vec3& v) { return Vector2Ext::IsInScreen2D(glm::vec2(v.x, v.y)); }

} // namespace PlenkLibrary::Extensions
