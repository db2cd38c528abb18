#pragma once
// The scene's 2D physics: a Box2D world that integrates the dynamic bodies (their fixtures-free
// bodies collide with nothing) and a broadphase grid over the colliders (BroadPhase), from which
// each step finds the trigger contacts and reports them.
//
// Contact rules: a pair counts when at least one collider is a trigger, both are enabled on active
// objects, and they sit on different objects and different bodies; body kinds do not matter. Each
// step reports Enter for a pair that starts touching, Stay for one that keeps touching and Exit for
// one that stops. A collider that is disabled, deactivated or destroyed ends its contacts with Exit
// at once. Reports are queued and dispatched after the step, ordered by the colliders' creation
// order, to every enabled behaviour on each of the two objects with the other party's collider;
// reports to objects that are gone or inactive by then are dropped. Handlers may create, move,
// deactivate and destroy objects: contacts those cause are found by the next step.
//
// The world keeps each collider's state in its own record, indexed by the collider's slot: its
// broadphase proxy, the geometry of the latest step, the body it belongs to (found again only when
// the hierarchy or the set of enabled bodies changed) and its contact count. Each enabled body has
// a record too: its simulated body (dynamic ones), its velocity (the others), the pose last seen on
// its transform and its mass properties. A component is a handle on its record; a slot freed by a
// component that goes is taken by the last record, so the records stay packed. The broadphase keeps
// the pairs of proxies whose enlarged boxes overlap from step to step and looks again only around
// proxies whose enlarged box moved; a look around one costs the same however many colliders the
// world holds, so the cost of a step grows in step with the number of colliders.
//
// A pair whose two objects carry no behaviour with a contact hook is heard by nobody: such pairs
// are not looked for at all. The broadphase keeps the colliders of objects that hear contacts in a
// group of their own; a collider on a deaf object looks only among those, so a crowd of deaf
// colliders (blocks packed on one screen) costs a step no more per collider than a sparse one.
// IsTouching and TouchingCount still answer for such pairs, from the latest step's shapes.
//
// What a back end provides: none is swapped. Box2D integrates the dynamic bodies and tests shape
// overlaps; the broadphase and the contact rules are the engine's own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

class b2Body;

#include "platform/core/Scene.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/RigidBody2D.h"

namespace platform {

class Collider2D;
class RigidBody2D;
class Transform;

class Physics2D final : public SceneService {
public:
    static constexpr float kGravity = -9.81f;

    explicit Physics2D(Scene& scene);
    ~Physics2D() override;

    // One physics step of `dt` seconds: integrate dynamic bodies, write their poses back, sync the
    // colliders from their transforms, find the contacts and dispatch the reports.
    void Step(float dt);

    // Off while the program shuts down or the scene is torn down: contacts still end, silently.
    void SetReportsEnabled(bool on) { reportsEnabled_ = on; }
    bool reportsEnabled() const { return reportsEnabled_; }

    bool IsTouching(const Collider2D& a, const Collider2D& b) const;
    std::size_t colliderCount() const { return records_.size(); }
    std::size_t bodyCount() const { return bodies_.size(); }
    // The number of contacts the latest step found for the collider (0 when it is not registered).
    int TouchingCount(const Collider2D& c) const;
    // Pairs in contact as of the latest step, heard or not.
    std::size_t contactCount() const;
    // Shape tests the latest step ran (pairs whose boxes touch, settled plainly or by Box2D): the
    // broadphase keeps this near the number of contacts.
    std::size_t candidateCount() const { return candidates_; }

private:
    friend class Collider2D;
    friend class RigidBody2D;

    enum class ReportKind : std::uint8_t { Enter, Stay, Exit };
    struct Pair {
        std::uint64_t lo, hi; // instance ids, lo < hi: the dispatch order
        Collider2D* a; // the one with id lo
        Collider2D* b;
    };
    struct Report {
        ReportKind kind;
        Collider2D* a;
        Collider2D* b;
    };
    struct Impl;
    // What the world knows of one registered collider; records_[collider.slot_].
    struct ColliderRecord {
        Collider2D* collider = nullptr;
        int proxy = -1; // broadphase proxy, -1 while degenerate
        int contacts = 0; // pairs the latest step found
        bool sound = false; // the geometry of the latest step was usable
        bool bodyKnown = false; // `body` is up to date with the hierarchy and the enabled bodies
        RigidBody2D* body = nullptr;
        ColliderGeometry geometry{};
        glm::vec2 axis{1.f, 0.f}; // a box's own x axis in world space: cos and sin of its angle
        glm::vec2 aabbMin{0.f}, aabbMax{0.f}; // (the enlarged box is the broadphase proxy's)
        std::uint64_t seenWorld = 0; // the transform's world serial the geometry is from
        bool shapeChanged = true; // offset, size or radius changed since
        bool hears = true; // its object has a behaviour with a contact hook
    };
    // What the world knows of one enabled body; bodies_[body.slot_].
    struct BodyRecord {
        RigidBody2D* rigidbody = nullptr;
        Transform* transform = nullptr;
        b2Body* body = nullptr; // the simulated body of a dynamic one
        glm::vec2 velocity{0.f}; // the velocity while there is no simulated body
        float angularVelocity = 0.f; // radians per second, likewise
        // The pose last written to (or read from) the transform: a different one means code moved it.
        glm::vec2 seenPosition{0.f};
        float seenAngle = 0.f;
        // Mass properties gathered from the colliders this step, and those last applied.
        float areaSum = 0.f, inertiaSum = 0.f;
        glm::vec2 momentSum{0.f};
        float appliedMass = -1.f, appliedInertia = -1.f;
        glm::vec2 appliedCenter{0.f};
    };
    // Two proxies whose enlarged boxes overlap, lo < hi.
    struct ProxyPair {
        int lo, hi;
        bool operator<(const ProxyPair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
        bool operator==(const ProxyPair& o) const { return lo == o.lo && hi == o.hi; }
    };

    void Register(Collider2D& c);
    // Ends the collider's contacts with Exit reports (dropped when `silent`).
    void Unregister(Collider2D& c, bool silent = false);
    void RegisterBody(RigidBody2D& b);
    void UnregisterBody(RigidBody2D& b);
    void CreateSimulatedBody(BodyRecord& r);
    void DestroySimulatedBody(BodyRecord& r); // its velocities stay in the record
    BodyRecord& RecordOf(const RigidBody2D& b) { return bodies_[b.slot_]; }
    // The record's velocities as the body has them now (its simulated body's, when it has one).
    static glm::vec2 VelocityOf(const BodyRecord& r);
    static float AngularVelocityOf(const BodyRecord& r);

    // Mass properties of a dynamic body from the colliders that belong to it.
    void AddShapeMass(BodyRecord& r, const ColliderGeometry& g);
    void ApplyMass(BodyRecord& r);
    void RefreshMass(RigidBody2D& b);
    void RefreshMassOf(Collider2D& c);

    void PrepareBodies();
    void WriteBackBodies();
    void SyncColliders();
    void FindPairs();
    void Dispatch();
    void Deliver(ReportKind kind, Collider2D& receiver, Collider2D& other);
    ColliderRecord& RecordOf(const Collider2D& c) { return records_[c.slot_]; }
    // The broadphase: proxies whose enlarged box changed are looked at again in the next step.
    void MarkMoved(int proxy);
    // A collider became a trigger or stopped being one: its pairs are looked for again.
    void TriggerChanged(Collider2D& c);
    void DestroyProxy(ColliderRecord& r);
    void UpdateProxyPairs();
    // Which colliders' objects hear contacts, found again after the set of behaviours changed.
    void RefreshHearing();
    // The pair as the latest step would have found it, were it looked for (a pair nobody hears).
    bool TouchingNow(const ColliderRecord& rx, const ColliderRecord& ry) const;

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    std::vector<ColliderRecord> records_;
    std::vector<BodyRecord> bodies_;
    std::vector<int> moved_; // proxies whose enlarged box changed since the last step
    std::vector<std::uint8_t> movedFlag_; // by proxy id
    std::vector<ProxyPair> proxyPairs_; // sorted; kept between steps
    std::vector<ProxyPair> newProxyPairs_;
    std::vector<ProxyPair> mergedProxyPairs_;
    std::uint64_t seenHierarchy_ = 0; // the scene's hierarchy serial the bodies were found at
    bool bodiesChanged_ = true; // a body was enabled or disabled since
    std::uint64_t seenBehaviours_ = ~std::uint64_t{0}; // the scene's behaviour serial hearing was found at
    std::vector<Pair> pairs_; // touching as of the latest step, sorted by (lo, hi)
    std::vector<Pair> found_; // this step's, before the merge
    std::vector<Report> queue_; // reports waiting for dispatch
    mutable std::size_t candidates_ = 0;
    bool dispatching_ = false;
    bool reportsEnabled_ = true;
};

} // namespace platform
