#pragma once
// A 3D vector of doubles: the precision in which puppets plan and add up their changes, so a long
// play does not drift even though the transform itself holds floats.
#include <glm/vec3.hpp>

#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Puppeteer {

struct Vector3d {
    ZINTOR_REFLECT_PLAIN(Vector3d)

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vector3d() = default;
    constexpr Vector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    // Each component widened exactly.
    constexpr Vector3d(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}

    static constexpr Vector3d zero() { return {}; }

    // Each component rounded to the nearest float.
    constexpr operator glm::vec3() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }

    friend constexpr Vector3d operator+(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr bool operator==(const Vector3d&, const Vector3d&) = default;
};

} // namespace PlenkLibrary::Puppeteer
