#pragma once
// Position, rotation and scale of a scene object, local to its parent, with world-space views.
// The world matrix, its inverse, the world rotation and the lossy scale are kept once worked out,
// until this transform or one above it changes (a change marks the ones below as out of date).
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace platform {

class SceneObject;
template <class T> class TypeBuilder;

enum class Space { World, Self };
void DescribeType(TypeBuilder<Space>& t);

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& gameObject() const { return *owner_; }

    // Hierarchy
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    // Room for `count` children, so that taking up to that many allocates nothing.
    void ReserveChildren(std::size_t count) { children_.reserve(count); }
    Transform* Find(std::string_view childName) const; // a direct child by name, or a/b/c path
    // Moves this transform under `parent` (nullptr: the scene root). With keepWorld the world
    // position, rotation and scale stay as they are.
    void SetParent(Transform* parent, bool keepWorld = true);
    bool IsChildOf(const Transform& other) const;

    // Local
    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        MarkDirty(kMoved);
    }
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q) { SetLocalRotationExact(glm::normalize(q)); }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s) {
        localScale_ = s;
        MarkDirty(kScaled);
    }
    glm::vec3 localEulerAngles() const; // degrees, each in [0, 360)
    void SetLocalEulerAngles(const glm::vec3& deg);

    // World
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    glm::vec3 lossyScale() const;
    const glm::mat4& localToWorldMatrix() const;
    // Changes whenever the world matrix is worked out again (after this transform or one above it
    // changed): equal serials mean the same world pose, rotation and scale.
    std::uint64_t worldSerial() const {
        (void)localToWorldMatrix();
        return worldSerial_;
    }
    const glm::mat4& worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const { return ApplyToPoint(localToWorldMatrix(), p); }
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const { return ApplyToPoint(worldToLocalMatrix(), p); }
    // m * vec4(p, 1), first three rows: glm's own sums in glm's own order, so the very same floats
    // (m[3] * 1 is m[3]), without the fourth row and the call.
    static glm::vec3 ApplyToPoint(const glm::mat4& m, const glm::vec3& p) {
        return (glm::vec3(m[0]) * p.x + glm::vec3(m[1]) * p.y) + (glm::vec3(m[2]) * p.z + glm::vec3(m[3]));
    }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

    void Translate(const glm::vec3& v, Space space = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);

    // Euler angles in degrees, applied z, then x, then y (the usual game-engine convention).
    static glm::quat Euler(const glm::vec3& deg);
    static glm::vec3 ToEuler(const glm::quat& q);

private:
    friend class SceneObject;
    friend class Scene;
    void DetachFromParent();
    enum : std::uint8_t {
        kWorldDirty = 1,
        kInverseDirty = 2,
        kRotationDirty = 4,
        kScaleDirty = 8,
        kAllDirty = 15,
        // What a change of each local value puts out of date, here and below: a move leaves the
        // world rotation and scale as they were.
        kMoved = kWorldDirty | kInverseDirty,
        kTurned = kMoved | kRotationDirty,
        kScaled = kMoved | kScaleDirty,
    };
    // This transform and every one below it must work out these world values again. A set bit is
    // set below too (the matrix and its inverse are only ever marked together, and a value is
    // only worked out once the one above is), so a transform already marked stops the walk.
    void MarkDirty(std::uint8_t what = kAllDirty) {
        if ((dirty_ & what) != what) MarkDirtySlow(what);
    }
    void MarkDirtySlow(std::uint8_t what);
    // Takes an already normalised rotation; one equal to the present one to the bit changes
    // nothing (a spin of zero degrees leaves the world values below as worked out).
    void SetLocalRotationExact(const glm::quat& q);

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    // The world values as last worked out; a set bit of dirty_ says which are out of date. When all
    // of one transform's are, so are all of those below it.
    mutable std::uint8_t dirty_ = kAllDirty;
    mutable glm::quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable glm::vec3 lossyScale_{1.f};
    mutable glm::mat4 world_{1.f};
    mutable std::uint64_t worldSerial_ = 0;
    mutable glm::mat4 worldInverse_{1.f};
    // A local rotation that a turn of no degrees about its own axes is known to give back as it is.
    bool spinSettled_ = false;
    glm::quat settledRotation_{1.f, 0.f, 0.f, 0.f};
};

} // namespace platform
