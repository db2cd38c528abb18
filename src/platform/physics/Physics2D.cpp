#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/RigidBody2D.h"

namespace platform {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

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
bool AabbOf(const ColliderGeometry& g, glm::vec2& lo, glm::vec2& hi) {
    glm::vec2 e;
    if (g.circle) {
        e = {g.radius, g.radius};
    } else {
        const float c = std::fabs(std::cos(g.angle)), s = std::fabs(std::sin(g.angle));
        e = {c * g.halfExtents.x + s * g.halfExtents.y, s * g.halfExtents.x + c * g.halfExtents.y};
    }
    lo = g.center - e;
    hi = g.center + e;
    return std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y);
}

b2AABB ToB2(glm::vec2 lo, glm::vec2 hi) {
    b2AABB a;
    a.lowerBound.Set(lo.x, lo.y);
    a.upperBound.Set(hi.x, hi.y);
    return a;
}

} // namespace

struct Physics2D::Impl {
    b2World world{b2Vec2(0.f, kGravity)};
    b2DynamicTree tree;

    Impl() {
        world.SetAllowSleeping(false);
        world.SetContinuousPhysics(false);
    }
};

Physics2D::Physics2D(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
    colliders_.reserve(256);
    bodies_.reserve(64);
    pairs_.reserve(256);
    found_.reserve(256);
    queue_.reserve(256);
}

Physics2D::~Physics2D() {
    // The scene's objects go first, so normally nothing is left; forget whatever is.
    for (Collider2D* c : colliders_) c->physics_ = nullptr;
    for (RigidBody2D* b : bodies_) {
        b->physics_ = nullptr;
        b->body_ = nullptr; // the world below takes its bodies with it
    }
}

// ---- registration -------------------------------------------------------------------------------
void Physics2D::Register(Collider2D& c) {
    if (c.physics_ == this) return;
    c.physics_ = this;
    c.slot_ = colliders_.size();
    c.proxy_ = -1;
    c.contacts_ = 0;
    c.sound_ = false;
    c.body_ = nullptr;
    colliders_.push_back(&c);
    RefreshMassOf(c);
}

void Physics2D::Unregister(Collider2D& c, bool silent) {
    if (c.physics_ != this) return;
    // Its contacts end now, each with an Exit report.
    if (c.contacts_ > 0) {
        std::size_t w = 0;
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            const Pair p = pairs_[i];
            if (p.a == &c || p.b == &c) {
                --p.a->contacts_;
                --p.b->contacts_;
                queue_.push_back({ReportKind::Exit, p.a, p.b});
            } else {
                pairs_[w++] = p;
            }
        }
        pairs_.resize(w);
    }
    if (c.proxy_ >= 0) impl_->tree.DestroyProxy(c.proxy_);
    c.proxy_ = -1;
    Collider2D* last = colliders_.back();
    colliders_[c.slot_] = last;
    last->slot_ = c.slot_;
    colliders_.pop_back();
    c.physics_ = nullptr;
    c.sound_ = false;
    c.body_ = nullptr;
    c.contacts_ = 0;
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
    b.slot_ = bodies_.size();
    bodies_.push_back(&b);
    if (b.bodyType_ == BodyType::Dynamic) CreateSimulatedBody(b);
}

void Physics2D::UnregisterBody(RigidBody2D& b) {
    if (b.physics_ != this) return;
    DestroySimulatedBody(b);
    RigidBody2D* last = bodies_.back();
    bodies_[b.slot_] = last;
    last->slot_ = b.slot_;
    bodies_.pop_back();
    b.physics_ = nullptr;
}

void Physics2D::CreateSimulatedBody(RigidBody2D& b) {
    if (b.body_) return;
    glm::vec2 p;
    float angle;
    PoseOf(b.transform(), p, angle);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(p.x, p.y);
    def.angle = angle;
    def.linearVelocity.Set(b.velocity_.x, b.velocity_.y);
    def.angularVelocity = b.angularVelocity_;
    def.linearDamping = b.drag_;
    def.angularDamping = b.angularDrag_;
    def.gravityScale = b.gravityScale_;
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&b);
    b.body_ = impl_->world.CreateBody(&def);
    b.seenPosition_ = p;
    b.seenAngle_ = angle;
    b.appliedMass_ = -1.f;
    RefreshMass(b); // right from the start: an impulse before the first step needs it
}

void Physics2D::DestroySimulatedBody(RigidBody2D& b) {
    if (!b.body_) return;
    const b2Vec2 v = b.body_->GetLinearVelocity();
    b.velocity_ = {v.x, v.y};
    b.angularVelocity_ = b.body_->GetAngularVelocity();
    impl_->world.DestroyBody(b.body_);
    b.body_ = nullptr;
}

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

void Physics2D::AddShapeMass(RigidBody2D& b, const ColliderGeometry& g) {
    glm::vec2 bp;
    float ba;
    PoseOf(b.transform(), bp, ba);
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
    b.areaSum_ += area;
    b.momentSum_ += area * local;
    b.inertiaSum_ += inertia + area * (local.x * local.x + local.y * local.y);
}

void Physics2D::ApplyMass(RigidBody2D& b) {
    if (!b.body_) return;
    // The given mass spread over the colliders' area; no shapes: a disc one unit across.
    const float m = b.mass_;
    glm::vec2 center{0.f};
    float inertia = 0.125f * m;
    if (b.areaSum_ > 1e-12f && std::isfinite(b.inertiaSum_)) {
        center = b.momentSum_ / b.areaSum_;
        inertia = b.inertiaSum_ * (m / b.areaSum_);
    }
    const float lever = m * (center.x * center.x + center.y * center.y);
    if (!(inertia - lever > 1e-9f * m)) inertia = lever + 1e-6f * m;
    if (m == b.appliedMass_ && inertia == b.appliedInertia_ && center == b.appliedCenter_) return;
    b2MassData md;
    md.mass = m;
    md.center.Set(center.x, center.y);
    md.I = inertia;
    b.body_->SetMassData(&md);
    b.appliedMass_ = m;
    b.appliedInertia_ = inertia;
    b.appliedCenter_ = center;
}

void Physics2D::RefreshMass(RigidBody2D& b) {
    if (!b.body_) return;
    b.areaSum_ = b.inertiaSum_ = 0.f;
    b.momentSum_ = {0.f, 0.f};
    // The colliders that belong to it: on its object and below, down to the next enabled body.
    struct Walk {
        Physics2D& p;
        RigidBody2D& b;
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
    walk(b.gameObject(), true);
    ApplyMass(b);
}

void Physics2D::RefreshMassOf(Collider2D& c) {
    RigidBody2D* b = c.attachedRigidbody();
    if (b && b->body_) RefreshMass(*b);
}

void Physics2D::PrepareBodies() {
    for (RigidBody2D* b : bodies_) {
        b->areaSum_ = b->inertiaSum_ = 0.f;
        b->momentSum_ = {0.f, 0.f};
    }
    // Which body each collider belongs to; the shapes on dynamic bodies give their inertia.
    for (Collider2D* c : colliders_) {
        c->body_ = c->attachedRigidbody();
        ColliderGeometry g;
        if (c->body_ && c->body_->body_ && c->ComputeGeometry(g)) AddShapeMass(*c->body_, g);
    }
    for (RigidBody2D* b : bodies_) {
        if (!b->body_) continue;
        // Code moved the transform since the last step: the body jumps there.
        glm::vec2 p;
        float angle;
        PoseOf(b->transform(), p, angle);
        if (p != b->seenPosition_ || angle != b->seenAngle_) {
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(angle))
                b->body_->SetTransform(b2Vec2(p.x, p.y), angle);
            b->seenPosition_ = p;
            b->seenAngle_ = angle;
        }
        ApplyMass(*b);
    }
}

void Physics2D::WriteBackBodies() {
    for (RigidBody2D* b : bodies_) {
        if (!b->body_) continue;
        const b2Vec2 p = b->body_->GetPosition();
        const float angle = b->body_->GetAngle();
        Transform& t = b->transform();
        const float z = t.position().z;
        t.SetPosition({p.x, p.y, z});
        t.SetRotation(glm::angleAxis(angle, glm::vec3(0.f, 0.f, 1.f)));
        // What the transform now reads, so that only code moving it counts as a teleport.
        PoseOf(t, b->seenPosition_, b->seenAngle_);
    }
}

void Physics2D::SyncColliders() {
    b2DynamicTree& tree = impl_->tree;
    for (Collider2D* c : colliders_) {
        ColliderGeometry g;
        glm::vec2 lo, hi;
        const bool sound = c->ComputeGeometry(g) && AabbOf(g, lo, hi);
        if (!sound) {
            if (c->proxy_ >= 0) tree.DestroyProxy(c->proxy_);
            c->proxy_ = -1;
            c->sound_ = false;
            continue;
        }
        const b2AABB box = ToB2(lo, hi);
        if (c->proxy_ < 0) {
            c->proxy_ = tree.CreateProxy(box, c);
        } else {
            const glm::vec2 moved = g.center - c->geometry_.center;
            tree.MoveProxy(c->proxy_, box, b2Vec2(moved.x, moved.y));
        }
        c->geometry_ = g;
        c->aabbMin_ = lo;
        c->aabbMax_ = hi;
        c->sound_ = true;
    }
}

void Physics2D::FindPairs() {
    const b2DynamicTree& tree = impl_->tree;
    found_.clear();
    candidates_ = 0;

    // The tree hands every proxy whose (fattened) box overlaps the query; the exact test decides.
    struct Query {
        const b2DynamicTree* tree;
        Collider2D* self;
        const ShapeOf* shape;
        std::vector<Pair>* out;
        std::size_t* tests;
        bool QueryCallback(int32 id) {
            auto* other = static_cast<Collider2D*>(tree->GetUserData(id));
            if (other == self || !other->sound_) return true;
            const std::uint64_t a = self->GetInstanceID(), b = other->GetInstanceID();
            if (other->isTrigger_ && b < a) return true; // that trigger's own query finds the pair
            if (&other->gameObject() == &self->gameObject()) return true;
            if (self->body_ && self->body_ == other->body_) return true;
            const ShapeOf theirs(other->geometry_);
            ++*tests;
            if (!b2TestOverlap(shape->shape, 0, theirs.shape, 0, shape->xf, theirs.xf)) return true;
            if (a < b) out->push_back({a, b, self, other});
            else out->push_back({b, a, other, self});
            return true;
        }
    };
    for (Collider2D* c : colliders_) {
        if (!c->isTrigger_ || !c->sound_) continue;
        const ShapeOf mine(c->geometry_);
        Query q{&tree, c, &mine, &found_, &candidates_};
        tree.Query(&q, ToB2(c->aabbMin_, c->aabbMax_));
    }
    std::sort(found_.begin(), found_.end(), [](const Pair& x, const Pair& y) { return PairLess(x.lo, x.hi, y.lo, y.hi); });

    // Merge with the contacts of the previous step: Exit, Enter or Stay for each pair, in key order.
    for (const Pair& p : pairs_) {
        --p.a->contacts_;
        --p.b->contacts_;
    }
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < found_.size()) {
        if (j == found_.size() ||
            (i < pairs_.size() && PairLess(pairs_[i].lo, pairs_[i].hi, found_[j].lo, found_[j].hi))) {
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
        ++p.a->contacts_;
        ++p.b->contacts_;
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
    Scene::ForEachBehaviour(o, [&](Behaviour& b) {
        switch (kind) {
        case ReportKind::Enter: b.OnTriggerEnter(other); break;
        case ReportKind::Stay: b.OnTriggerStay(other); break;
        case ReportKind::Exit: b.OnTriggerExit(other); break;
        }
    });
}

bool Physics2D::IsTouching(const Collider2D& a, const Collider2D& b) const {
    if (a.physics_ != this || b.physics_ != this || &a == &b) return false;
    std::uint64_t lo = a.GetInstanceID(), hi = b.GetInstanceID();
    if (lo > hi) std::swap(lo, hi);
    const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::pair{lo, hi},
                                     [](const Pair& p, const std::pair<std::uint64_t, std::uint64_t>& k) {
                                         return PairLess(p.lo, p.hi, k.first, k.second);
                                     });
    return it != pairs_.end() && it->lo == lo && it->hi == hi;
}

} // namespace platform
