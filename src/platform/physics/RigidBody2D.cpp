/*
 * Keeps a 2D body's settings in the component and sends its live state to the physics world while
 * it is registered there. Enabling hands the body to the scene's Physics2D; disabling or
 * destroying it takes it out again. In between, velocities are read from and written to the
 * world's record, and otherwise they rest in the component's own fields. Setters check their
 * argument and throw before anything changes, then store it and pass it on where the world needs
 * it. Angles are degrees at the public methods and radians inside.
 */
#include "platform/physics/RigidBody2D.h"

#include <cmath>
#include <stdexcept>

#include <box2d/b2_body.h>
#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics2D.h"

namespace platform {
namespace {
// Degrees in one radian (180 / pi): multiply to leave radians, divide to enter them, so 90 /
// 57.29578 gives about 1.5708.
constexpr float kDegrees = 57.29577951308232f;

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
} // namespace

void DescribeType(TypeBuilder<BodyType>& t) {
    t.Value("Dynamic", BodyType::Dynamic).Value("Kinematic", BodyType::Kinematic).Value("Static", BodyType::Static);
}
void DescribeType(TypeBuilder<ForceMode>& t) { t.Value("Force", ForceMode::Force).Value("Impulse", ForceMode::Impulse); }

void RigidBody2D::DescribeType(TypeBuilder<RigidBody2D>& t) {
    t.Base<Component>().Module(TypeModule::Platform);
    t.Property("bodyType", &RigidBody2D::bodyType, &RigidBody2D::SetBodyType).Serialized();
    // Serialized() marks the member described just before it, so it has to stay chained to its
    // Property. The velocities below go without it: they can be set by name but are not listed for
    // scene files.
    t.Property("mass", &RigidBody2D::mass, &RigidBody2D::SetMass).Serialized();
    t.Property("gravityScale", &RigidBody2D::gravityScale, &RigidBody2D::SetGravityScale).Serialized();
    t.Property("drag", &RigidBody2D::drag, &RigidBody2D::SetDrag).Serialized();
    t.Property("angularDrag", &RigidBody2D::angularDrag, &RigidBody2D::SetAngularDrag).Serialized();
    t.Property<glm::vec2>("velocity", &RigidBody2D::velocity, &RigidBody2D::SetVelocity);
    t.Property<float>("angularVelocity", &RigidBody2D::angularVelocity, &RigidBody2D::SetAngularVelocity);
    // A call by name must pass the mode too: default arguments are not part of a member pointer,
    // and the invoker refuses any count but two.
    t.Method("AddForce", &RigidBody2D::AddForce).Method("AddTorque", &RigidBody2D::AddTorque);
}

RigidBody2D::~RigidBody2D() {
    if (physics_) physics_->UnregisterBody(*this);
}

// Looks the record up again on each call, because records move when a freed slot is refilled; a
// kept reference could end up on another body's record.
b2Body* RigidBody2D::SimulatedBody() const { return physics_ ? physics_->RecordOf(*this).body : nullptr; }

std::string RigidBody2D::Describe() const { return "RigidBody2D on '" + gameObject().Path() + "'"; }

void RigidBody2D::SetBodyType(BodyType type) {
    // Needed because numbers reach enums by a plain cast in the reflection code, so a value such
    // as 7 can arrive here.
    if (type != BodyType::Dynamic && type != BodyType::Kinematic && type != BodyType::Static)
        throw std::invalid_argument(fmt::format("{}: {} is not a body type", Describe(), static_cast<int>(type)));
    if (type == bodyType_) return;
    // The simulated body goes while bodyType_ still holds the old kind. Its velocities stay in the
    // record, so a dynamic body turned kinematic still answers velocity() with its last one.
    if (physics_) physics_->DestroySimulatedBody(physics_->RecordOf(*this));
    bodyType_ = type;
    if (physics_ && type == BodyType::Dynamic) physics_->CreateSimulatedBody(physics_->RecordOf(*this));
}

void RigidBody2D::SetMass(float mass) {
    if (!(std::isfinite(mass) && mass > 0.f))
        throw std::invalid_argument(fmt::format("{}: the mass must be finite and greater than zero, got {}", Describe(), mass));
    mass_ = mass;
    // The world recomputes the mass properties as a whole, since the inertia depends on the
    // colliders' shapes as well as on this number.
    if (physics_) physics_->RefreshMass(*this);
}

void RigidBody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale))
        throw std::invalid_argument(fmt::format("{}: the gravity scale must be finite, got {}", Describe(), scale));
    gravityScale_ = scale;
    if (b2Body* body = SimulatedBody()) body->SetGravityScale(scale);
}

void RigidBody2D::SetDrag(float drag) {
    if (!(std::isfinite(drag) && drag >= 0.f))
        throw std::invalid_argument(fmt::format("{}: the drag must be finite and not negative, got {}", Describe(), drag));
    drag_ = drag;
    if (b2Body* body = SimulatedBody()) body->SetLinearDamping(drag);
}

void RigidBody2D::SetAngularDrag(float drag) {
    if (!(std::isfinite(drag) && drag >= 0.f))
        throw std::invalid_argument(fmt::format("{}: the angular drag must be finite and not negative, got {}", Describe(), drag));
    angularDrag_ = drag;
    if (b2Body* body = SimulatedBody()) body->SetAngularDamping(drag);
}

glm::vec2 RigidBody2D::velocity() const { return physics_ ? Physics2D::VelocityOf(physics_->RecordOf(*this)) : velocity_; }

void RigidBody2D::SetVelocity(glm::vec2 v) {
    if (!Finite(v))
        throw std::invalid_argument(fmt::format("{}: the velocity must be finite, got ({}, {})", Describe(), v.x, v.y));
    if (!physics_) {
        velocity_ = v;
        return;
    }
    Physics2D::BodyRecord& r = physics_->RecordOf(*this);
    // The record is written even when a simulated body exists; VelocityOf reads the simulated
    // body's velocity while there is one and the record's otherwise.
    r.velocity = v;
    if (r.body) r.body->SetLinearVelocity({v.x, v.y});
}

float RigidBody2D::angularVelocity() const {
    return (physics_ ? Physics2D::AngularVelocityOf(physics_->RecordOf(*this)) : angularVelocity_) * kDegrees;
}

void RigidBody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond))
        throw std::invalid_argument(fmt::format("{}: the angular velocity must be finite, got {}", Describe(), degreesPerSecond));
    const float radians = degreesPerSecond / kDegrees;
    if (!physics_) {
        angularVelocity_ = radians;
        return;
    }
    Physics2D::BodyRecord& r = physics_->RecordOf(*this);
    r.angularVelocity = radians;
    if (r.body) r.body->SetAngularVelocity(radians);
}

void RigidBody2D::AddForce(glm::vec2 force, ForceMode mode) {
    if (!Finite(force))
        throw std::invalid_argument(fmt::format("{}: the force must be finite, got ({}, {})", Describe(), force.x, force.y));
    b2Body* body = SimulatedBody();
    // Quietly does nothing for kinematic, static or disabled bodies, but the check above has
    // already run, so a non-finite force throws for them as well.
    if (!body) return;
    // The `true` wakes a sleeping body; Box2D would otherwise drop the push. With mass 2 and a
    // step of 0.02 s, a force of 10 adds 0.1 to the speed over the step, while an impulse of 10
    // adds 5 at once.
    if (mode == ForceMode::Impulse) body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else body->ApplyForceToCenter({force.x, force.y}, true);
}

void RigidBody2D::AddTorque(float torque, ForceMode mode) {
    if (!std::isfinite(torque))
        throw std::invalid_argument(fmt::format("{}: the torque must be finite, got {}", Describe(), torque));
    b2Body* body = SimulatedBody();
    if (!body) return;
    if (mode == ForceMode::Impulse) body->ApplyAngularImpulse(torque, true);
    else body->ApplyTorque(torque, true);
}

glm::vec2 RigidBody2D::position() const {
    const glm::vec3 p = transform().position();
    return {p.x, p.y};
}

float RigidBody2D::rotation() const {
    const glm::vec3 x = transform().rotation() * glm::vec3(1.f, 0.f, 0.f);
    // The angle is that of the object's own x axis seen in the xy plane, so it lies between -180
    // and 180: a turn of 270 degrees reads as -90. An axis pointing straight along z has no such
    // angle and gives 0.
    return (x.x == 0.f && x.y == 0.f) ? 0.f : std::atan2(x.y, x.x) * kDegrees;
}

void RigidBody2D::EngineEnable() { scene().Service<Physics2D>().RegisterBody(*this); }

void RigidBody2D::EngineDisable() {
    if (physics_) physics_->UnregisterBody(*this);
}

} // namespace platform
