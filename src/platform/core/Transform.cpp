/*
 * Stores a node's local position, rotation and scale, and works out its world values from the
 * parent chain when they are read. Setters change the local values and mark the caches of this
 * node and those below as dirty; a read rebuilds just the cache it needs, asking the parent first.
 * World setters convert through the parent into local values. SetParent relinks the tree and can
 * restore the world placement before the owner refreshes its active state.
 */
#include "platform/core/Transform.h"

#include "platform/core/ScenePath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/Reflect.h"

namespace platform {
namespace {
// Degrees in one radian: divide by it to get radians, multiply to get degrees.
constexpr float kDeg = 57.29577951308232f;
std::uint64_t g_worldSerials = 0; // hands out Transform::worldSerial values
float Wrap360(float d) {
    d = std::fmod(d, 360.f);
    if (d < 0.f) d += 360.f;
    // Adding 360 to a tiny negative such as -0.000001 rounds to exactly 360 in a float, so it
    // needs folding once more to 0.
    if (d >= 360.f) d -= 360.f;
    return d;
}
// Compares bits because == also accepts -0, for which Euler need not give the identity to the bit.
bool IsPositiveZero(const glm::vec3& v) {
    constexpr glm::vec3 kZero{0.f};
    return std::memcmp(&v, &kZero, sizeof v) == 0;
}

// glm::angleAxis, without the sine and cosine for a zero angle (most turns are about z only): the
// very same quaternion, the sign of a zero included.
glm::quat AngleAxis(float radians, const glm::vec3& axis) {
    if (radians != 0.f) return glm::angleAxis(radians, axis);
    return glm::quat(1.f, axis * (radians * 0.5f));
}
} // namespace

void DescribeType(TypeBuilder<Space>& t) {
    t.Module(TypeModule::Platform).Value("World", Space::World).Value("Self", Space::Self);
}

glm::quat Transform::Euler(const glm::vec3& deg) {
    const glm::quat qx = AngleAxis(deg.x / kDeg, glm::vec3(1, 0, 0));
    const glm::quat qy = AngleAxis(deg.y / kDeg, glm::vec3(0, 1, 0));
    const glm::quat qz = AngleAxis(deg.z / kDeg, glm::vec3(0, 0, 1));
    // The rightmost factor acts first: the turn is about z, then x, then y, in the parent's fixed
    // axes. ToEuler relies on this order.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::ToEuler(const glm::quat& qIn) {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m[col][row]
    const float sx = std::clamp(-m[2][1], -1.f, 1.f);
    // The clamp above matters here: a sine rounded just past 1 would make asin return NaN.
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x within about 0.8 degrees of straight up or down, y and z turn about nearly the
        // same axis and cannot be told apart. The whole turn goes to y: (90, 30, 10) comes back as
        // about (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {Wrap360(x * kDeg), Wrap360(y * kDeg), Wrap360(z * kDeg)};
}

Transform* Transform::Find(std::string_view path) const {
    const ScenePath p = ScenePath::Parse(path);
    const PathWalk<const Transform*> w = WalkPath<const Transform*>(
        this, p.steps,
        [](const Transform* t, std::string_view name, std::size_t& count) -> const Transform* {
            // Destroyed children are passed over. The first live match ends the search, so count
            // never exceeds 1, which is enough because the walk does not ask for unique steps.
            for (const Transform* c : t->children_) {
                if (c->owner_->IsAlive() && c->owner_->name() == name) {
                    count = 1;
                    return c;
                }
            }
            return nullptr;
        },
        [](const Transform* t) -> const Transform* { return t->parent_; });
    return w.fault == PathFault::None ? const_cast<Transform*>(w.node) : nullptr;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    // Erasing this way keeps the remaining siblings in order.
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
    MarkDirty();
}

void Transform::MarkDirtySlow(std::uint8_t what) {
    dirty_ |= what;
    for (Transform* c : children_) c->MarkDirty(what);
}

void Transform::SetLocalRotationExact(const glm::quat& q) {
    // A bitwise match leaves the caches below valid. The negated quaternion means the same turn
    // but has other bits, so it is stored.
    if (std::memcmp(&q, &localRotation_, sizeof q) == 0) return;
    localRotation_ = q;
    MarkDirty(kTurned);
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    // A loop in the parent chain would keep every walk up or down it from ending.
    if (parent && (parent == this || parent->IsChildOf(*this)))
        throw std::invalid_argument("a transform cannot become a child of itself or of its own child");
    // Read while the old parent is still linked, as these values depend on it.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    MarkDirty();
    owner_->scene().NoteHierarchyChanged();
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.f);
        // World scale 6 under a parent scale of 2 gives local 3. An axis on which the parent's
        // scale is 0 cannot be divided and takes the world value as it is.
        localScale_ = {ps.x != 0.f ? ws.x / ps.x : ws.x, ps.y != 0.f ? ws.y / ps.y : ws.y, ps.z != 0.f ? ws.z / ps.z : ws.z};
        MarkDirty();
    }
    // Comes last so that hooks run by the refresh see the final parent and placement.
    owner_->OnParentChanged();
}

// A transform counts as a child of itself, which SetParent's check allows for.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

glm::vec3 Transform::localEulerAngles() const { return ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& deg) { SetLocalRotationExact(Euler(deg)); }

// Const reads like this one write caches, so threads must not read the same tree at once without a
// lock.
const glm::mat4& Transform::localToWorldMatrix() const {
    if (dirty_ & kWorldDirty) {
        // Points are scaled first, then turned, then moved.
        const glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
            glm::scale(glm::mat4(1.f), localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ &= ~kWorldDirty;
        // A fresh number for each rebuild, unique across transforms, lets a holder of an old
        // serial notice that the matrix was rebuilt.
        worldSerial_ = ++g_worldSerials;
    }
    return world_;
}

const glm::mat4& Transform::worldToLocalMatrix() const {
    if (dirty_ & kInverseDirty) {
        // Needs nonzero scales along the whole chain, since a flattened matrix has no inverse.
        worldInverse_ = glm::inverse(localToWorldMatrix());
        dirty_ &= ~kInverseDirty;
    }
    return worldInverse_;
}

glm::vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(const glm::vec3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty(kMoved);
}

glm::quat Transform::rotation() const {
    if (!parent_) {
        dirty_ &= ~kRotationDirty; // read: a change must reach the children that cached from it
        return localRotation_;
    }
    if (dirty_ & kRotationDirty) {
        // Normalising at each level keeps rounding errors from growing down a deep chain.
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
        dirty_ &= ~kRotationDirty;
    }
    return worldRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
    // World rotation is parent times local, so the local one is the parent's inverse times the
    // world one.
    SetLocalRotationExact(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q));
}

glm::vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }

glm::vec3 Transform::lossyScale() const {
    if (!parent_) {
        dirty_ &= ~kScaleDirty;
        return localScale_;
    }
    if (dirty_ & kScaleDirty) {
        // A plain product per axis: (2, 1, 1) over (3, 1, 1) gives (6, 1, 1). Skew from a turned
        // child under uneven scale is not represented.
        lossyScale_ = parent_->lossyScale() * localScale_;
        dirty_ &= ~kScaleDirty;
    }
    return lossyScale_;
}

void Transform::Translate(const glm::vec3& v, Space space) {
    // In Self space the offset is turned but not scaled: after a 90 degree turn about z, (1, 0, 0)
    // moves the object one unit along world y.
    if (space == Space::World) SetPosition(position() + v);
    else SetPosition(position() + rotation() * v);
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
    if (space == Space::Self && IsPositiveZero(eulerDegrees)) {
        // No turn: Euler gives the identity to the bit. The product with it and the normalising
        // may still move the last bit of a rotation, so they run until the rotation comes back
        // from them as it was; from then on, while it stays that rotation, they would again.
        if (spinSettled_ && std::memcmp(&settledRotation_, &localRotation_, sizeof localRotation_) == 0) return;
        const glm::quat before = localRotation_;
        SetLocalRotation(before * glm::quat(1.f, 0.f, 0.f, 0.f));
        if (std::memcmp(&before, &localRotation_, sizeof before) == 0) {
            // Nothing has to clear this flag when the rotation changes elsewhere, because the
            // comparison above then fails.
            spinSettled_ = true;
            settledRotation_ = before;
        }
        return;
    }
    const glm::quat e = Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) SetLocalRotation(localRotation_ * e);
    else SetRotation(e * rotation());
}

} // namespace platform
