#pragma once
// The base of the 2D collision shapes. A collider follows its object's world position, rotation
// about z and lossy scale; it belongs to the nearest enabled RigidBody2D on its object or above
// (none: it is static). Contacts count only when at least one of the two colliders is a trigger;
// they are found once per physics step and reported to the behaviours of both objects
// (OnTriggerEnter / OnTriggerStay / OnTriggerExit).
#include <cstdint>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"

namespace platform {

class Physics2D;
class RigidBody2D;

// A collider's shape in world space, as the physics step sees it.
struct ColliderGeometry {
    bool circle = false;
    glm::vec2 center{0.f}; // world position of the shape's centre
    float angle = 0.f; // radians about z
    glm::vec2 halfExtents{0.f}; // boxes
    float radius = 0.f; // circles
    float z = 0.f; // the object's world z, for bounds
};

class Collider2D : public Component {
    ZINTOR_REFLECT(Collider2D)
public:
    Collider2D() = default;
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // The shape's centre relative to the object, in its local (scaled, rotated) frame.
    glm::vec2 offset() const { return offset_; }
    // Raises std::invalid_argument for a non-finite offset.
    void SetOffset(glm::vec2 offset);

    // World-space bounding box of the shape as the transform stands now. A shape whose geometry is
    // degenerate (a zero scale, say) has zero extents at its centre.
    Bounds bounds() const;

    // True when the latest physics step found this collider and `other` in contact (and neither has
    // been disabled since).
    bool IsTouching(const Collider2D& other) const;
    // The number of contacts the latest step found for this collider.
    int touchingCount() const;

    // The nearest enabled RigidBody2D on this object or above it; nullptr when there is none.
    RigidBody2D* attachedRigidbody() const;

    // The shape in world space from the current transform. False when it is degenerate (zero,
    // negative or non-finite size after scaling, or a non-finite pose): such a shape takes part in
    // no contact until it is sound again.
    virtual bool ComputeGeometry(ColliderGeometry& out) const = 0;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

    // A dynamic body this belongs to takes the new shape into its mass properties at once.
    void ShapeChanged();
    // "BoxCollider2D on '/Path/To/Object'", for error messages.
    std::string Describe() const;
    // World position, z rotation and lossy scale of the object plus the offset, shared by the shapes.
    bool ComputePose(ColliderGeometry& out, glm::vec2& absScale) const;

private:
    friend class Physics2D;

    bool isTrigger_ = false;
    glm::vec2 offset_{0.f};

    // The world this is registered with and its record's slot there (the state lives in the world).
    Physics2D* physics_ = nullptr;
    std::size_t slot_ = 0;
    // The angle about z last worked out, and the world rotation it came from: a shape that only
    // moves keeps its angle without the arctangent.
    mutable bool poseAngleKnown_ = false;
    mutable float poseAngle_ = 0.f;
    mutable glm::quat poseRotation_{1.f, 0.f, 0.f, 0.f};
};

} // namespace platform
