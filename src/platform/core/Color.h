/*
 * Holds four floats exactly as given: neither the constructors nor Lerp clamp them to the nominal
 * range.
 */
#pragma once
// An RGBA colour with float components in 0..1.
#include <glm/vec4.hpp>

namespace platform {

struct Color {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    // Explicit, so that a vec4 holding something else does not silently become a colour.
    explicit constexpr Color(const glm::vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr glm::vec4 ToVec4() const { return {r, g, b, a}; }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// `t` is not clamped: from 0.2 to 0.6, 0.5 gives 0.4 and 2 gives 1.0. Alpha is blended like the
// other components.
inline constexpr Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace platform
