/*
 * Checks and stores a box's local size and turns it into scaled half extents for the collider
 * geometry.
 */
#include "platform/physics/BoxCollider2D.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace platform {

void BoxCollider2D::DescribeType(TypeBuilder<BoxCollider2D>& t) {
    t.Base<Collider2D>().Module(TypeModule::Platform);
    t.Property("size", &BoxCollider2D::size, &BoxCollider2D::SetSize).Serialized();
}

void BoxCollider2D::SetSize(glm::vec2 size) {
    // Checked before size_ changes, so a refused size leaves the collider as it was.
    if (!(std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0.f && size.y > 0.f))
        throw std::invalid_argument(
            fmt::format("{}: the size must be finite and greater than zero, got ({}, {})", Describe(), size.x, size.y));
    size_ = size;
    ShapeChanged();
}

bool BoxCollider2D::ComputeGeometry(ColliderGeometry& out) const {
    glm::vec2 scale;
    const bool pose = ComputePose(out, scale);
    out.circle = false;
    out.radius = 0.f;
    // A size of (2, 1) at scale (3, 3) gives half extents of (3, 1.5).
    out.halfExtents = size_ * 0.5f * scale;
    const glm::vec2 h = out.halfExtents;
    // A valid size can still be flattened by a zero scale, so the scaled result is checked again.
    return pose && std::isfinite(h.x) && std::isfinite(h.y) && h.x > 0.f && h.y > 0.f;
}

} // namespace platform
