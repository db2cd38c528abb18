/*
 * Measures 2D vectors and tests them against a screen area centred on the origin. The bounds come
 * from one installed function pointer shared by all callers, which must be set before the
 * one-argument test or ScreenBounds is used.
 */
#include "library/Extensions/Vector2Ext.h"

#include <cmath>
#include <stdexcept>

namespace PlenkLibrary::Extensions {

namespace {
Vector2Ext::ScreenBoundsSource screenBoundsSource = nullptr;

float Larger(float a, float b) { return a > b ? a : b; }
} // namespace

float Vector2Ext::MaximumLength(const glm::vec2& v) { return Larger(std::fabs(v.x), std::fabs(v.y)); }

float Vector2Ext::AverageLength(const glm::vec2& v) { return (std::fabs(v.x) + std::fabs(v.y)) * 0.5f; }

bool Vector2Ext::IsInScreen2D(const glm::vec2& v) { return IsInScreen2D(v, ScreenBounds()); }

bool Vector2Ext::IsInScreen2D(const glm::vec2& v, const glm::vec2& bounds) {
    // Taking absolute values tests both sides at once: with bounds (8, 5), x from -8 to 8 passes.
    return std::fabs(v.x) <= bounds.x && std::fabs(v.y) <= bounds.y;
}

void Vector2Ext::SetScreenBoundsSource(ScreenBoundsSource source) { screenBoundsSource = source; }

glm::vec2 Vector2Ext::ScreenBounds() {
    if (screenBoundsSource == nullptr) {
        throw std::logic_error("the screen bounds are not known yet: no screen bounds source has been installed");
    }
    // The source is called on every request, so a changed screen size takes effect without
    // reinstalling it.
    const glm::vec3 corner = screenBoundsSource();
    return {corner.x, corner.y};
}

} // namespace PlenkLibrary::Extensions
