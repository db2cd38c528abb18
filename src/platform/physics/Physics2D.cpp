#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/physics/detail/BroadPhase.h"

namespace platform {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// The broadphase's enlarged boxes: a margin all round, plus this many steps of the latest motion
// ahead (a move longer than kMaxLookAhead is a jump and stretches nothing).
constexpr float kFatMargin = 0.2f;
constexpr float kLookAheadSteps = 8.f;
constexpr float kMaxLookAhead = 1.f;

bool PairLess(std::uint64_t alo, std::uint64_t ahi, std::uint64_t blo, std::uint64_t bhi) {
    return alo != blo ? alo < blo : ahi < bhi;
}

// The pose of a transform as a 2D body sees it: world x, y and the angle of its x axis about z.
void PoseOf(const Transform& t, glm::vec2& position, float& angle) {
    const glm::vec3 p = t.position();
    const glm::vec3 x = t.rotation() * glm::vec3(1.f, 0.f, 0.f);
    position = {p.x, p.y};
    angle = (x.x == 0.f && x.y == 0.f) ? 0.f : std::atan2(x.y, x.x);
}

// Box2D shapes for a collider's world geometry. Boxes get no skin radius, so edges are exact.
struct ShapeOf {
    b2PolygonShape box;
    b2CircleShape circle;
    const b2Shape* shape = nullptr;
    b2Transform xf;

    explicit ShapeOf(const ColliderGeometry& g) {
        if (g.circle) {
            circle.m_p.SetZero();
            circle.m_radius = g.radius;
            shape = &circle;
            xf.Set(b2Vec2(g.center.x, g.center.y), 0.f);
        } else {
            box.SetAsBox(g.halfExtents.x, g.halfExtents.y);
            box.m_radius = 0.f;
            shape = &box;
            xf.Set(b2Vec2(g.center.x, g.center.y), g.angle);
        }
    }
};

// The world-aligned box around a geometry; false when it does not fit in finite floats.
// `axis` holds the cosine and sine of a box's angle.
bool AabbOf(const ColliderGeometry& g, glm::vec2 axis, glm::vec2& lo, glm::vec2& hi) {
    glm::vec2 e;
    if (g.circle) {
        e = {g.radius, g.radius};
    } else {
        const float c = std::fabs(axis.x), s = std::fabs(axis.y);
        e = {c * g.halfExtents.x + s * g.halfExtents.y, s * g.halfExtents.x + c * g.halfExtents.y};
    }
    lo = g.center - e;
    hi = g.center + e;
    return std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y);
}

// Whether two shapes overlap, decided without Box2D where they are plainly apart or plainly
// overlapping: by more than kSure either way (boxes along their four edge normals, circles by the
// distance to the box or the other circle). -1: apart, 1: overlapping, 0: too close to call, for
// the exact test. Box2D's own test is exact to far less than kSure, so both always agree.
constexpr float kSure = 1e-3f;

struct Frame {
    glm::vec2 u, v; // the box's own x and y axes in world space
};
Frame FrameOf(glm::vec2 axis) { return {axis, {-axis.y, axis.x}}; }

// How far the box's centre reaches along the unit direction n.
float Reach(const ColliderGeometry& g, const Frame& f, glm::vec2 n) {
    return g.halfExtents.x * std::fabs(glm::dot(f.u, n)) + g.halfExtents.y * std::fabs(glm::dot(f.v, n));
}

int BoxBox(const ColliderGeometry& a, glm::vec2 axisA, const ColliderGeometry& b, glm::vec2 axisB) {
    const Frame fa = FrameOf(axisA), fb = FrameOf(axisB);
    const glm::vec2 d = b.center - a.center;
    const glm::vec2 axes[] = {fa.u, fa.v, fb.u, fb.v};
    bool deep = true;
    for (const glm::vec2 n : axes) {
        const float gap = std::fabs(glm::dot(d, n)) - Reach(a, fa, n) - Reach(b, fb, n);
        if (gap > kSure) return -1;
        if (!(gap < -kSure)) deep = false;
    }
    return deep ? 1 : 0;
}

int CircleBox(const ColliderGeometry& circle, const ColliderGeometry& box, glm::vec2 boxAxis) {
    const Frame f = FrameOf(boxAxis);
    const glm::vec2 d = circle.center - box.center;
    const glm::vec2 local{glm::dot(d, f.u), glm::dot(d, f.v)};
    const glm::vec2 outside = glm::max(glm::abs(local) - box.halfExtents, glm::vec2(0.f));
    const float gap = glm::length(outside) - circle.radius;
    return gap > kSure ? -1 : gap < -kSure ? 1 : 0;
}

// (A gap that is not a number compares neither way, so it goes to the exact test as well.)
int PlainOverlap(const ColliderGeometry& a, glm::vec2 axisA, const ColliderGeometry& b, glm::vec2 axisB) {
    if (a.circle && b.circle) {
        const float gap = glm::length(b.center - a.center) - a.radius - b.radius;
        return gap > kSure ? -1 : gap < -kSure ? 1 : 0;
    }
    if (a.circle) return CircleBox(a, b, axisB);
    if (b.circle) return CircleBox(b, a, axisA);
    return BoxBox(a, axisA, b, axisB);
}

} // namespace

struct Physics2D::Impl {
    b2World world{b2Vec2(0.f, kGravity)};
    BroadPhase broad;

    Impl() {
        world.SetAllowSleeping(false);
        world.SetContinuousPhysics(false);
    }
};

Physics2D::Physics2D(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
    records_.reserve(256);
    moved_.reserve(256);
    movedFlag_.reserve(256);
    proxyPairs_.reserve(256);
    newProxyPairs_.reserve(256);
    mergedProxyPairs_.reserve(256);
    bodies_.reserve(64);
    pairs_.reserve(256);
    found_.reserve(256);
    queue_.reserve(256);
}

Physics2D::~Physics2D() {
    // The scene's objects go first, so normally nothing is left; forget whatever is.
    for (ColliderRecord& r : records_) r.collider->physics_ = nullptr;
    for (BodyRecord& r : bodies_) {
        // The world below takes its bodies with it; the components keep their velocities.
        r.rigidbody->velocity_ = VelocityOf(r);
        r.rigidbody->angularVelocity_ = AngularVelocityOf(r);
        r.rigidbody->physics_ = nullptr;
    }
}

// ---- registration -------------------------------------------------------------------------------
void Physics2D::Register(Collider2D& c) {
    if (c.physics_ == this) return;
    c.physics_ = this;
    c.slot_ = records_.size();
    ColliderRecord r;
    r.collider = &c;
    r.hears = c.gameObject().HearsContacts();
    records_.push_back(r);
    RefreshMassOf(c);
}

void Physics2D::Unregister(Collider2D& c, bool silent) {
    if (c.physics_ != this) return;
    // Its contacts end now, each with an Exit report.
    if (RecordOf(c).contacts > 0) {
        std::size_t w = 0;
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            const Pair p = pairs_[i];
            if (p.a == &c || p.b == &c) {
                --RecordOf(*p.a).contacts;
                --RecordOf(*p.b).contacts;
                queue_.push_back({ReportKind::Exit, p.a, p.b});
            } else {
                pairs_[w++] = p;
            }
        }
        pairs_.resize(w);
    }
    DestroyProxy(RecordOf(c));
    const std::size_t slot = c.slot_;
    records_[slot] = records_.back();
    records_[slot].collider->slot_ = slot;
    records_.pop_back();
    c.physics_ = nullptr;
    if (!silent) RefreshMassOf(c); // (a collider being freed does not look around any more)
    // Outside a step the reports go out at once, while both colliders still exist; inside the
    // dispatch they join its queue.
    if (dispatching_ || queue_.empty()) return;
    if (silent) queue_.clear();
    else Dispatch();
}

void Physics2D::RegisterBody(RigidBody2D& b) {
    if (b.physics_ == this) return;
    b.physics_ = this;
    bodiesChanged_ = true;
    b.slot_ = bodies_.size();
    BodyRecord r;
    r.rigidbody = &b;
    r.transform = &b.transform();
    r.velocity = b.velocity_;
    r.angularVelocity = b.angularVelocity_;
    bodies_.push_back(r);
    if (b.bodyType_ == BodyType::Dynamic) CreateSimulatedBody(bodies_.back());
}

void Physics2D::UnregisterBody(RigidBody2D& b) {
    if (b.physics_ != this) return;
    BodyRecord& r = RecordOf(b);
    DestroySimulatedBody(r);
    b.velocity_ = r.velocity; // kept until it comes back
    b.angularVelocity_ = r.angularVelocity;
    bodiesChanged_ = true;
    const std::size_t slot = b.slot_;
    bodies_[slot] = bodies_.back();
    bodies_[slot].rigidbody->slot_ = slot;
    bodies_.pop_back();
    b.physics_ = nullptr;
}

void Physics2D::CreateSimulatedBody(BodyRecord& r) {
    if (r.body) return;
    const RigidBody2D& b = *r.rigidbody;
    glm::vec2 p;
    float angle;
    PoseOf(*r.transform, p, angle);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(p.x, p.y);
    def.angle = angle;
    def.linearVelocity.Set(r.velocity.x, r.velocity.y);
    def.angularVelocity = r.angularVelocity;
    def.linearDamping = b.drag_;
    def.angularDamping = b.angularDrag_;
    def.gravityScale = b.gravityScale_;
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(r.rigidbody);
    r.body = impl_->world.CreateBody(&def);
    r.seenPosition = p;
    r.seenAngle = angle;
    r.appliedMass = -1.f;
    RefreshMass(*r.rigidbody); // right from the start: an impulse before the first step needs it
}

void Physics2D::DestroySimulatedBody(BodyRecord& r) {
    if (!r.body) return;
    r.velocity = VelocityOf(r);
    r.angularVelocity = AngularVelocityOf(r);
    impl_->world.DestroyBody(r.body);
    r.body = nullptr;
}

glm::vec2 Physics2D::VelocityOf(const BodyRecord& r) {
    if (!r.body) return r.velocity;
    const b2Vec2 v = r.body->GetLinearVelocity();
    return {v.x, v.y};
}

float Physics2D::AngularVelocityOf(const BodyRecord& r) { return r.body ? r.body->GetAngularVelocity() : r.angularVelocity; }

// ---- the step -----------------------------------------------------------------------------------
void Physics2D::Step(float dt) {
    PrepareBodies();
    if (dt > 0.f && std::isfinite(dt) && impl_->world.GetBodyCount() > 0)
        impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
    WriteBackBodies();
    SyncColliders();
    FindPairs();
    Dispatch();
}

void Physics2D::AddShapeMass(BodyRecord& b, const ColliderGeometry& g) {
    glm::vec2 bp;
    float ba;
    PoseOf(*b.transform, bp, ba);
    const glm::vec2 d = g.center - bp;
    const float cs = std::cos(ba), sn = std::sin(ba);
    const glm::vec2 local{cs * d.x + sn * d.y, -sn * d.x + cs * d.y};
    float area, inertia; // about the shape's own centre, for density 1
    if (g.circle) {
        area = 3.14159265358979f * g.radius * g.radius;
        inertia = 0.5f * area * g.radius * g.radius;
    } else {
        const float hx = g.halfExtents.x, hy = g.halfExtents.y;
        area = 4.f * hx * hy;
        inertia = area * (hx * hx + hy * hy) / 3.f;
    }
    if (!(std::isfinite(area) && std::isfinite(inertia) && std::isfinite(local.x) && std::isfinite(local.y))) return;
    b.areaSum += area;
    b.momentSum += area * local;
    b.inertiaSum += inertia + area * (local.x * local.x + local.y * local.y);
}

void Physics2D::ApplyMass(BodyRecord& b) {
    if (!b.body) return;
    // The given mass spread over the colliders' area; no shapes: a disc one unit across.
    const float m = b.rigidbody->mass_;
    glm::vec2 center{0.f};
    float inertia = 0.125f * m;
    if (b.areaSum > 1e-12f && std::isfinite(b.inertiaSum)) {
        center = b.momentSum / b.areaSum;
        inertia = b.inertiaSum * (m / b.areaSum);
    }
    const float lever = m * (center.x * center.x + center.y * center.y);
    if (!(inertia - lever > 1e-9f * m)) inertia = lever + 1e-6f * m;
    if (m == b.appliedMass && inertia == b.appliedInertia && center == b.appliedCenter) return;
    b2MassData md;
    md.mass = m;
    md.center.Set(center.x, center.y);
    md.I = inertia;
    b.body->SetMassData(&md);
    b.appliedMass = m;
    b.appliedInertia = inertia;
    b.appliedCenter = center;
}

void Physics2D::RefreshMass(RigidBody2D& rigidbody) {
    if (rigidbody.physics_ != this) return;
    BodyRecord& b = RecordOf(rigidbody);
    if (!b.body) return;
    b.areaSum = b.inertiaSum = 0.f;
    b.momentSum = {0.f, 0.f};
    // The colliders that belong to it: on its object and below, down to the next enabled body.
    struct Walk {
        Physics2D& p;
        BodyRecord& b;
        void operator()(SceneObject& o, bool root) {
            if (!o.activeInHierarchy() || o.IsDestroyed()) return;
            if (!root)
                for (Component* c : o.components())
                    if (auto* other = dynamic_cast<RigidBody2D*>(c); other && other->isActiveAndEnabled()) return;
            for (Component* c : o.components()) {
                auto* col = dynamic_cast<Collider2D*>(c);
                ColliderGeometry g;
                if (col && col->physics_ == &p && col->ComputeGeometry(g)) p.AddShapeMass(b, g);
            }
            for (Transform* t : o.transform().children()) (*this)(t->gameObject(), false);
        }
    } walk{*this, b};
    walk(rigidbody.gameObject(), true);
    ApplyMass(b);
}

void Physics2D::RefreshMassOf(Collider2D& c) {
    if (c.physics_ == this) RecordOf(c).shapeChanged = true;
    if (RigidBody2D* b = c.attachedRigidbody()) RefreshMass(*b);
}

void Physics2D::PrepareBodies() {
    for (BodyRecord& b : bodies_) {
        b.areaSum = b.inertiaSum = 0.f;
        b.momentSum = {0.f, 0.f};
    }
    // Which body each collider belongs to: found again only after the hierarchy or the set of
    // enabled bodies changed. The shapes on dynamic bodies give their inertia.
    if (bodiesChanged_ || scene_.hierarchySerial() != seenHierarchy_) {
        for (ColliderRecord& r : records_) r.bodyKnown = false;
        bodiesChanged_ = false;
        seenHierarchy_ = scene_.hierarchySerial();
    }
    for (ColliderRecord& r : records_) {
        if (!r.bodyKnown) {
            r.body = r.collider->attachedRigidbody();
            r.bodyKnown = true;
        }
        if (!r.body || r.body->physics_ != this) continue;
        BodyRecord& b = RecordOf(*r.body);
        ColliderGeometry g;
        if (b.body && r.collider->ComputeGeometry(g)) AddShapeMass(b, g);
    }
    for (BodyRecord& b : bodies_) {
        if (!b.body) continue;
        // Code moved the transform since the last step: the body jumps there.
        glm::vec2 p;
        float angle;
        PoseOf(*b.transform, p, angle);
        if (p != b.seenPosition || angle != b.seenAngle) {
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(angle)) b.body->SetTransform(b2Vec2(p.x, p.y), angle);
            b.seenPosition = p;
            b.seenAngle = angle;
        }
        ApplyMass(b);
    }
}

void Physics2D::WriteBackBodies() {
    for (BodyRecord& b : bodies_) {
        if (!b.body) continue;
        const b2Vec2 p = b.body->GetPosition();
        const float angle = b.body->GetAngle();
        Transform& t = *b.transform;
        const float z = t.position().z;
        t.SetPosition({p.x, p.y, z});
        t.SetRotation(glm::angleAxis(angle, glm::vec3(0.f, 0.f, 1.f)));
        // What the transform now reads, so that only code moving it counts as a teleport.
        PoseOf(t, b.seenPosition, b.seenAngle);
    }
}

void Physics2D::RefreshHearing() {
    if (scene_.behaviourSerial() == seenBehaviours_) return;
    seenBehaviours_ = scene_.behaviourSerial();
    for (ColliderRecord& r : records_) {
        const bool hears = r.collider->gameObject().HearsContacts();
        if (hears == r.hears) continue;
        r.hears = hears;
        // Into the other group, and its pairs looked for again (now or no longer heard).
        if (r.proxy >= 0) {
            impl_->broad.SetGroup(r.proxy, hears ? 1 : 0);
            MarkMoved(r.proxy);
        }
    }
}

void Physics2D::SyncColliders() {
    BroadPhase& broad = impl_->broad;
    RefreshHearing();
    for (ColliderRecord& r : records_) {
        // Neither the transform nor the shape changed: the geometry stands as it was.
        const std::uint64_t world = r.collider->transform().worldSerial();
        if (r.sound && world == r.seenWorld && !r.shapeChanged) continue;
        r.seenWorld = world;
        r.shapeChanged = false;
        ColliderGeometry g;
        glm::vec2 lo, hi;
        glm::vec2 axis{1.f, 0.f};
        bool sound = r.collider->ComputeGeometry(g);
        if (sound && !g.circle) {
            // The same angle as the box had: the same cosine and sine.
            const bool turned = r.geometry.circle || std::memcmp(&g.angle, &r.geometry.angle, sizeof g.angle) != 0;
            axis = turned ? glm::vec2(std::cos(g.angle), std::sin(g.angle)) : r.axis;
        }
        sound = sound && AabbOf(g, axis, lo, hi);
        if (!sound) {
            DestroyProxy(r);
            r.sound = false;
            continue;
        }
        // The broadphase holds an enlarged box, stretched ahead along the motion: a proxy is moved
        // there, and its pairs looked for again, only once its shape leaves that box.
        const auto inFatBox = [&] {
            const glm::vec2 fatMin = broad.Lower(r.proxy), fatMax = broad.Upper(r.proxy);
            return lo.x >= fatMin.x && lo.y >= fatMin.y && hi.x <= fatMax.x && hi.y <= fatMax.y;
        };
        if (r.proxy < 0 || !inFatBox()) {
            glm::vec2 ahead = r.proxy < 0 ? glm::vec2(0.f) : (g.center - r.geometry.center) * kLookAheadSteps;
            if (!(std::fabs(ahead.x) <= kMaxLookAhead && std::fabs(ahead.y) <= kMaxLookAhead)) ahead = glm::vec2(0.f); // a jump
            const glm::vec2 fatMin = lo - glm::vec2(kFatMargin) + glm::min(ahead, glm::vec2(0.f));
            const glm::vec2 fatMax = hi + glm::vec2(kFatMargin) + glm::max(ahead, glm::vec2(0.f));
            if (r.proxy < 0) r.proxy = broad.Create(fatMin, fatMax, r.collider, r.hears ? 1 : 0);
            else broad.Move(r.proxy, fatMin, fatMax);
            MarkMoved(r.proxy);
        }
        r.geometry = g;
        r.axis = axis;
        r.aabbMin = lo;
        r.aabbMax = hi;
        r.sound = true;
    }
}

void Physics2D::MarkMoved(int proxy) {
    const auto i = static_cast<std::size_t>(proxy);
    if (i >= movedFlag_.size()) movedFlag_.resize(std::max<std::size_t>(i + 1, movedFlag_.size() * 2), 0);
    if (movedFlag_[i]) return;
    movedFlag_[i] = 1;
    moved_.push_back(proxy);
}

void Physics2D::DestroyProxy(ColliderRecord& r) {
    if (r.proxy < 0) return;
    const int id = r.proxy;
    // Its broadphase pairs go with it (the id is handed out again).
    proxyPairs_.erase(
        std::remove_if(proxyPairs_.begin(), proxyPairs_.end(), [id](const ProxyPair& p) { return p.lo == id || p.hi == id; }),
        proxyPairs_.end());
    if (static_cast<std::size_t>(id) < movedFlag_.size() && movedFlag_[id]) {
        movedFlag_[id] = 0;
        moved_.erase(std::remove(moved_.begin(), moved_.end(), id), moved_.end());
    }
    impl_->broad.Destroy(id);
    r.proxy = -1;
}

void Physics2D::TriggerChanged(Collider2D& c) {
    ColliderRecord& r = RecordOf(c);
    if (r.proxy >= 0) MarkMoved(r.proxy);
}

void Physics2D::UpdateProxyPairs() {
    BroadPhase& broad = impl_->broad;
    // Pairs around the proxies whose enlarged box changed; a pair of two such proxies is found from
    // the one with the higher id. Pairs of two solid colliders never report, so they are not kept
    // (a collider that turns into a trigger is looked at again).
    // A collider on a deaf object looks only among those that hear (group 1): a pair of two deaf
    // ones is never found, nor sorted.
    newProxyPairs_.clear();
    for (const int m : moved_) {
        const bool selfTrigger = static_cast<const Collider2D*>(broad.UserData(m))->isTrigger();
        const unsigned groups = broad.Group(m) == 1 ? BroadPhase::kAllGroups : 1u << 1;
        broad.Query(m, groups, [&](int other) {
            if (other < m && movedFlag_[static_cast<std::size_t>(other)]) return;
            if (!selfTrigger && !static_cast<const Collider2D*>(broad.UserData(other))->isTrigger()) return;
            newProxyPairs_.push_back(other < m ? ProxyPair{other, m} : ProxyPair{m, other});
        });
    }
    for (const int m : moved_) movedFlag_[static_cast<std::size_t>(m)] = 0;
    moved_.clear();
    std::sort(newProxyPairs_.begin(), newProxyPairs_.end());

    // Merge with the pairs kept from before; a pair whose enlarged boxes parted is dropped.
    mergedProxyPairs_.clear();
    auto keep = [&](const ProxyPair& p) {
        if (!mergedProxyPairs_.empty() && mergedProxyPairs_.back() == p) return;
        // (Kept from before a collider went deaf: dropped once neither hears.)
        if (broad.Overlap(p.lo, p.hi) && (broad.Group(p.lo) == 1 || broad.Group(p.hi) == 1)) mergedProxyPairs_.push_back(p);
    };
    std::size_t i = 0, j = 0;
    while (i < proxyPairs_.size() || j < newProxyPairs_.size()) {
        if (j == newProxyPairs_.size() || (i < proxyPairs_.size() && proxyPairs_[i] < newProxyPairs_[j])) keep(proxyPairs_[i++]);
        else keep(newProxyPairs_[j++]);
    }
    proxyPairs_.swap(mergedProxyPairs_);
}

bool Physics2D::TouchingNow(const ColliderRecord& rx, const ColliderRecord& ry) const {
    const Collider2D* x = rx.collider;
    const Collider2D* y = ry.collider;
    if (!x->isTrigger_ && !y->isTrigger_) return false;
    if (&x->gameObject() == &y->gameObject()) return false;
    if (rx.body && rx.body == ry.body) return false;
    // Boxes apart by more than the exact test's tolerance: the shapes are apart too.
    constexpr float kSlack = 1e-4f;
    if (rx.aabbMin.x > ry.aabbMax.x + kSlack || ry.aabbMin.x > rx.aabbMax.x + kSlack || rx.aabbMin.y > ry.aabbMax.y + kSlack ||
        ry.aabbMin.y > rx.aabbMax.y + kSlack)
        return false;
    ++candidates_;
    const int plain = PlainOverlap(rx.geometry, rx.axis, ry.geometry, ry.axis);
    if (plain < 0) return false;
    if (plain == 0) {
        const ShapeOf sx(rx.geometry), sy(ry.geometry);
        if (!b2TestOverlap(sx.shape, 0, sy.shape, 0, sx.xf, sy.xf)) return false;
    }
    return true;
}

void Physics2D::FindPairs() {
    UpdateProxyPairs();
    const BroadPhase& broad = impl_->broad;
    found_.clear();
    candidates_ = 0;

    // The exact test decides for each pair whose enlarged boxes overlap.
    for (const ProxyPair& pp : proxyPairs_) {
        auto* x = static_cast<Collider2D*>(broad.UserData(pp.lo));
        auto* y = static_cast<Collider2D*>(broad.UserData(pp.hi));
        if (!TouchingNow(RecordOf(*x), RecordOf(*y))) continue;
        const std::uint64_t a = x->GetInstanceID(), b = y->GetInstanceID();
        if (a < b) found_.push_back({a, b, x, y});
        else found_.push_back({b, a, y, x});
    }
    std::sort(found_.begin(), found_.end(), [](const Pair& p, const Pair& q) { return PairLess(p.lo, p.hi, q.lo, q.hi); });

    // Merge with the contacts of the previous step: Exit, Enter or Stay for each pair, in key order.
    for (const Pair& p : pairs_) {
        --RecordOf(*p.a).contacts;
        --RecordOf(*p.b).contacts;
    }
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < found_.size()) {
        if (j == found_.size() || (i < pairs_.size() && PairLess(pairs_[i].lo, pairs_[i].hi, found_[j].lo, found_[j].hi))) {
            queue_.push_back({ReportKind::Exit, pairs_[i].a, pairs_[i].b});
            ++i;
        } else if (i == pairs_.size() || PairLess(found_[j].lo, found_[j].hi, pairs_[i].lo, pairs_[i].hi)) {
            queue_.push_back({ReportKind::Enter, found_[j].a, found_[j].b});
            ++j;
        } else {
            queue_.push_back({ReportKind::Stay, found_[j].a, found_[j].b});
            ++i;
            ++j;
        }
    }
    for (const Pair& p : found_) {
        ++RecordOf(*p.a).contacts;
        ++RecordOf(*p.b).contacts;
    }
    pairs_.swap(found_);
}

// ---- reports ------------------------------------------------------------------------------------
void Physics2D::Dispatch() {
    if (dispatching_) return;
    // Nobody hears contacts end while the program shuts down or this scene is being replaced.
    const bool deliver = reportsEnabled_ && Scene::ActivePtr() == &scene_;
    dispatching_ = true;
    struct Guard {
        Physics2D& p;
        ~Guard() {
            p.queue_.clear(); // a handler's error ends this dispatch; what is left is dropped
            p.dispatching_ = false;
        }
    } guard{*this};
    if (!deliver) return;
    // Handlers may add reports (by disabling colliders): they are delivered in this same pass.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        const Report r = queue_[i];
        Deliver(r.kind, *r.a, *r.b);
        Deliver(r.kind, *r.b, *r.a);
    }
}

void Physics2D::Deliver(ReportKind kind, Collider2D& receiver, Collider2D& other) {
    SceneObject& o = receiver.gameObject();
    if (!o.IsAlive() || o.IsDestroyed() || !o.activeInHierarchy()) return;
    static constexpr std::uint8_t kHook[] = {kTriggerEnterHook, kTriggerStayHook, kTriggerExitHook};
    Scene::ForEachBehaviour(o, kHook[static_cast<int>(kind)], [&](Behaviour& b) {
        switch (kind) {
        case ReportKind::Enter: b.OnTriggerEnter(other); break;
        case ReportKind::Stay: b.OnTriggerStay(other); break;
        case ReportKind::Exit: b.OnTriggerExit(other); break;
        }
    });
}

std::size_t Physics2D::contactCount() const {
    std::size_t n = pairs_.size();
    // And the pairs nobody hears, each once (from its lower proxy), counted now.
    const std::size_t candidates = candidates_;
    for (const ColliderRecord& r : records_) {
        if (r.hears || r.proxy < 0) continue;
        impl_->broad.Query(r.proxy, 1u << 0, [&](int other) {
            if (other < r.proxy) return;
            const auto* o = static_cast<const Collider2D*>(impl_->broad.UserData(other));
            if (TouchingNow(r, records_[o->slot_])) ++n;
        });
    }
    candidates_ = candidates;
    return n;
}

int Physics2D::TouchingCount(const Collider2D& c) const {
    if (c.physics_ != this) return 0;
    const ColliderRecord& r = records_[c.slot_];
    if (r.hears || r.proxy < 0) return r.contacts;
    // A deaf collider's contacts with other deaf ones were not looked for: count them now.
    int n = r.contacts;
    const std::size_t candidates = candidates_;
    impl_->broad.Query(r.proxy, 1u << 0, [&](int other) {
        const auto* o = static_cast<const Collider2D*>(impl_->broad.UserData(other));
        if (TouchingNow(r, records_[o->slot_])) ++n;
    });
    candidates_ = candidates;
    return n;
}

bool Physics2D::IsTouching(const Collider2D& a, const Collider2D& b) const {
    if (a.physics_ != this || b.physics_ != this || &a == &b) return false;
    std::uint64_t lo = a.GetInstanceID(), hi = b.GetInstanceID();
    if (lo > hi) std::swap(lo, hi);
    const auto it = std::lower_bound(
        pairs_.begin(), pairs_.end(), std::pair{lo, hi},
        [](const Pair& p, const std::pair<std::uint64_t, std::uint64_t>& k) { return PairLess(p.lo, p.hi, k.first, k.second); });
    if (it != pairs_.end() && it->lo == lo && it->hi == hi) return true;
    // A pair nobody hears was not looked for: as the latest step would have found it.
    const ColliderRecord& ra = records_[a.slot_];
    const ColliderRecord& rb = records_[b.slot_];
    if (ra.hears || rb.hears || ra.proxy < 0 || rb.proxy < 0 || !impl_->broad.Overlap(ra.proxy, rb.proxy)) return false;
    const std::size_t candidates = candidates_;
    const bool touching = TouchingNow(ra, rb);
    candidates_ = candidates;
    return touching;
}

} // namespace platform
