#pragma once
// A 2D rigid body. Dynamic bodies are integrated by the physics world (gravity (0, -9.81) times the
// gravity scale, forces, torques, velocities) and their poses written back to the transform after
// every step; moving a dynamic body's transform in code teleports it. Kinematic and static bodies
// are moved only by code, through their transforms. Colliders on the object or below it (up to
// the next body) belong to the body; two colliders of one body never report a contact.
#include <cstddef>
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"

class b2Body;

namespace platform {

class Physics2D;

enum class BodyType : std::uint8_t { Dynamic, Kinematic, Static };
void DescribeType(TypeBuilder<BodyType>& t);

// Force: a push spread over the next physics step (mass × acceleration). Impulse: an immediate
// change of momentum.
enum class ForceMode : std::uint8_t { Force, Impulse };
void DescribeType(TypeBuilder<ForceMode>& t);

class RigidBody2D final : public Component {
    ZINTOR_REFLECT(RigidBody2D)
public:
    RigidBody2D() = default;
    ~RigidBody2D() override;

    BodyType bodyType() const { return bodyType_; }
    void SetBodyType(BodyType type);

    // Mass in kilograms; the rotational inertia follows from the attached colliders' shapes.
    // Raises std::invalid_argument unless finite and greater than zero.
    float mass() const { return mass_; }
    void SetMass(float mass);
    // Multiplies the world's gravity for this body. Raises std::invalid_argument unless finite.
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // Linear and angular damping. Raise std::invalid_argument unless finite and not negative.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    // World units per second. Only dynamic bodies move by their velocity.
    glm::vec2 velocity() const;
    void SetVelocity(glm::vec2 v);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // Dynamic bodies only; ignored for the other kinds and while the body is disabled.
    void AddForce(glm::vec2 force, ForceMode mode = ForceMode::Force);
    void AddTorque(float torque, ForceMode mode = ForceMode::Force);

    // The body's world position and rotation about z (degrees).
    glm::vec2 position() const;
    float rotation() const;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class Physics2D;
    std::string Describe() const;

    BodyType bodyType_ = BodyType::Dynamic;
    float mass_ = 1.f;
    float gravityScale_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    // The velocities it keeps while it is out of the world (disabled); the world has them meanwhile.
    glm::vec2 velocity_{0.f};
    float angularVelocity_ = 0.f; // radians per second

    // The world this is registered with and its record's slot there (the state lives in the world).
    Physics2D* physics_ = nullptr;
    std::size_t slot_ = 0;
    // Its simulated body in the world: dynamic bodies while enabled.
    b2Body* SimulatedBody() const;
};

} // namespace platform
