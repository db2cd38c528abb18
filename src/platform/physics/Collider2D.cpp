/*
 * Ties a collider to the physics world while it is enabled and derives its world pose and bounds
 * from the transform. Enabling registers it with the scene's Physics2D, which sets physics_;
 * without that pointer the setters only store their value and contact queries answer zero or
 * false. Derived shapes build ComputeGeometry on ComputePose, and bounds reads the result.
 */
#include "platform/physics/Collider2D.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/RigidBody2D.h"

namespace platform {
namespace {
bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
} // namespace

void Collider2D::DescribeType(TypeBuilder<Collider2D>& t) {
    t.Base<Component>().Module(TypeModule::Platform);
    t.Property("isTrigger", &Collider2D::isTrigger, &Collider2D::SetIsTrigger).Serialized();
    t.Property("offset", &Collider2D::offset, &Collider2D::SetOffset).Serialized();
}

Collider2D::~Collider2D() {
    // Normally unregistered by the disable hook already; this only guards odd teardown orders.
    if (physics_) physics_->Unregister(*this, true);
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    // The world keeps no pairs of two solid colliders, so the neighbours must be searched again at
    // the next step.
    if (physics_) physics_->TriggerChanged(*this);
}

int Collider2D::touchingCount() const { return physics_ ? physics_->TouchingCount(*this) : 0; }

void Collider2D::SetOffset(glm::vec2 offset) {
    if (!Finite(offset))
        throw std::invalid_argument(fmt::format("{}: the offset must be finite, got ({}, {})", Describe(), offset.x, offset.y));
    offset_ = offset;
    ShapeChanged();
}

void Collider2D::ShapeChanged() {
    // This also flags the record, so the next step recomputes the geometry although the transform
    // has not changed.
    if (physics_) physics_->RefreshMassOf(*this);
}

std::string Collider2D::Describe() const { return TypeName() + " on '" + gameObject().Path() + "'"; }

bool Collider2D::ComputePose(ColliderGeometry& out, glm::vec2& absScale) const {
    const Transform& t = transform();
    const glm::vec3 c = t.TransformPoint(glm::vec3(offset_, 0.f));
    const glm::quat q = t.rotation();
    // Compared bit by bit: any difference, even in the sign of a zero, just recomputes the angle.
    if (!poseAngleKnown_ || std::memcmp(&q, &poseRotation_, sizeof q) != 0) {
        const glm::vec3 x = q * glm::vec3(1.f, 0.f, 0.f);
        // An x axis pointing straight along z has no direction in the plane, so the angle is 0.
        poseAngle_ = (x.x == 0.f && x.y == 0.f) ? 0.f : std::atan2(x.y, x.x);
        poseRotation_ = q;
        poseAngleKnown_ = true;
    }
    const glm::vec3 s = t.lossyScale();
    out.center = {c.x, c.y};
    out.z = c.z;
    out.angle = poseAngle_;
    absScale = {std::fabs(s.x), std::fabs(s.y)};
    return Finite(out.center) && std::isfinite(out.angle) && std::isfinite(out.z) && Finite(absScale);
}

Bounds Collider2D::bounds() const {
    ColliderGeometry g;
    if (!ComputeGeometry(g)) {
        const glm::vec3 p = transform().position();
        return Bounds(p, glm::vec3(0.f));
    }
    glm::vec2 e;
    if (g.circle) {
        e = {g.radius, g.radius};
    } else {
        const float c = std::fabs(std::cos(g.angle)), s = std::fabs(std::sin(g.angle));
        // Half extents 2 and 1 turned by 90 degrees give about 1 and 2.
        e = {c * g.halfExtents.x + s * g.halfExtents.y, s * g.halfExtents.x + c * g.halfExtents.y};
    }
    Bounds b;
    b.center = {g.center.x, g.center.y, g.z};
    b.extents = {e.x, e.y, 0.f};
    return b;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    return physics_ && other.physics_ == physics_ && physics_->IsTouching(*this, other);
}

RigidBody2D* Collider2D::attachedRigidbody() const {
    // A disabled body does not end the climb; one further up can still own the collider.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (Component* c : t->gameObject().components())
            if (auto* rb = dynamic_cast<RigidBody2D*>(c); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider2D::EngineEnable() { scene().Service<Physics2D>().Register(*this); }

void Collider2D::EngineDisable() {
    // Exit handlers can run inside this call, before it returns.
    if (physics_) physics_->Unregister(*this);
}

} // namespace platform
