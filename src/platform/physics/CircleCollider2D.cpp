/*
 * Holds a circle's local radius and scales it into the world-space geometry that the physics step
 * uses for mass and contacts.
 */
#include "platform/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace platform {

void CircleCollider2D::DescribeType(TypeBuilder<CircleCollider2D>& t) {
    t.Base<Collider2D>().Module(TypeModule::Platform);
    t.Property("radius", &CircleCollider2D::radius, &CircleCollider2D::SetRadius).Serialized();
}

void CircleCollider2D::SetRadius(float radius) {
    if (!(std::isfinite(radius) && radius > 0.f))
        throw std::invalid_argument(fmt::format("{}: the radius must be finite and greater than zero, got {}", Describe(), radius));
    radius_ = radius;
    // Comes after the assignment, since the new mass is worked out from radius_ through
    // ComputeGeometry.
    ShapeChanged();
}

bool CircleCollider2D::ComputeGeometry(ColliderGeometry& out) const {
    glm::vec2 scale;
    const bool pose = ComputePose(out, scale);
    out.circle = true;
    out.halfExtents = {0.f, 0.f};
    // Radius 0.5 under scale (2, 3) gives 1.5.
    out.radius = radius_ * std::max(scale.x, scale.y);
    // A valid radius can still scale to zero or overflow; false then makes SyncColliders drop the
    // proxy.
    return pose && std::isfinite(out.radius) && out.radius > 0.f;
}

} // namespace platform
