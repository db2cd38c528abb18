#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Event.h"
#include "platform/core/ScenePath.h"

namespace platform {
namespace {
Scene*& ActiveSlot() { return EngineContext::Current().activeScene; }

} // namespace

Scene::Scene() {
    objects_.reserve(256);
    spareComponents_.reserve(kSpareComponents);
    if (!ActiveSlot()) ActiveSlot() = this;
}

Scene::~Scene() {
    tearingDown_ = true;
    // Roots first, in creation order; each tree reports OnDisable and OnDestroy.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (!o->destroyed_ && o->transform().parent() == nullptr) DestroyTree(*o);
    }
    routines_.StopEverything();
    objects_.clear();
    shelves_.clear();
    spareComponents_.clear();
    services_.clear();
    if (ActiveSlot() == this) ActiveSlot() = nullptr;
}

Scene& Scene::Active() {
    if (!ActiveSlot()) throw std::logic_error("there is no active scene");
    return *ActiveSlot();
}
Scene* Scene::ActivePtr() { return ActiveSlot(); }
void Scene::SetActive(Scene* scene) { ActiveSlot() = scene; }

// ---- creation ------------------------------------------------------------------------------------
SceneObject& Scene::NewObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& o = *objects_.back();
    o.creationIndex_ = nextCreationIndex_++;
    if (parent) {
        o.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o.transform_);
    }
    return o;
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    if (parent && parent->destroyed_) throw MissingObjectError("cannot create an object under a destroyed parent");
    SceneObject& o = NewObject(std::move(name), parent);
    o.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return o;
}

void Scene::Awaken(SceneObject& root) {
    // The tree is complete: work out the active states, then run the creation hooks in order.
    // The work list is the scene's, kept between clones; a clone made by a hook below works on
    // its own part at the end of it.
    const std::size_t first = awakening_.size();
    struct Trim {
        std::vector<SceneObject*>& list;
        std::size_t size;
        ~Trim() { list.resize(size); }
    } trim{awakening_, first};
    awakening_.push_back(&root);
    for (std::size_t i = first; i < awakening_.size(); ++i) {
        SceneObject* o = awakening_[i];
        o->constructing_ = false;
        const Transform* p = o->transform_.parent();
        o->activeInHierarchy_ = o->activeSelf_ && (p == nullptr || p->gameObject().activeInHierarchy_);
        for (Transform* c : o->transform_.children_) awakening_.push_back(&c->gameObject());
    }
    const std::size_t end = awakening_.size();
    for (std::size_t i = first; i < end; ++i) {
        SceneObject* o = awakening_[i];
        if (o->destroyed_ || !o->activeInHierarchy_) continue;
        for (std::size_t j = 0; j < o->componentPtrs_.size(); ++j) {
            Component* c = o->componentPtrs_[j];
            if (!c->destroyed_ && !c->created_ && o->activeInHierarchy_) CreateComponent(*c);
        }
    }
}

// ---- hooks -----------------------------------------------------------------------------------------
void Scene::CreateComponent(Component& c) {
    if (c.created_ || c.destroyed_) return;
    c.created_ = true;
    c.EngineCreate();
    c.OnCreate();
    if (!c.destroyed_) UpdateEnabledState(c);
}

void Scene::UpdateEnabledState(Component& c) {
    const bool now = c.created_ && !c.destroyed_ && c.enabled_ && c.object_->activeInHierarchy_ && !c.object_->destroyed_;
    if (now == c.effectivelyEnabled_) return;
    c.effectivelyEnabled_ = now;
    if (now) {
        if (c.isBehaviour_ && !static_cast<Behaviour&>(c).started_) startsPending_ = waitingForStart_ = true;
        c.EngineEnable();
        c.OnEnable();
    } else {
        c.EngineDisable();
        c.OnDisable();
    }
}

void Scene::DestroyComponentNow(Component& c, bool /*fromObject*/) {
    if (c.destroyed_) return;
    if (c.effectivelyEnabled_) {
        c.effectivelyEnabled_ = false;
        c.EngineDisable();
        c.OnDisable();
    }
    // From here on the component refuses new routines: one started by OnDestroy, or by a routine
    // that the stop below wakes, would outlive the memory it runs on.
    c.destructionBegun_ = true;
    routines_.StopAll(c);
    if (c.created_) {
        c.EngineDestroy();
        c.OnDestroy();
    }
    c.destroyed_ = true;
    c.MarkGone();
    pendingRelease_ = true;
}

void Scene::DestroyTree(SceneObject& o) {
    if (o.destroyed_) return;
    o.destroyed_ = true; // no new components or children from here on
    for (std::size_t j = 0; j < o.componentPtrs_.size(); ++j) DestroyComponentNow(*o.componentPtrs_[j], true);
    for (std::size_t i = 0; i < o.transform_.children_.size(); ++i) DestroyTree(o.transform_.children_[i]->gameObject());
    o.activeInHierarchy_ = false;
    o.MarkGone();
    pendingRelease_ = true;
}

void Scene::Destroy(SceneObject& object) { DestroyTree(object); }
void Scene::Destroy(Component& component) { DestroyComponentNow(component, false); }

SceneObject* Scene::Find(std::string_view path) const {
    const ScenePath p = ScenePath::Parse(path);
    if (p.steps.empty()) return nullptr;
    const std::span<const std::string_view> rest = std::span<const std::string_view>(p.steps).subspan(1);
    for (const auto& o : objects_) {
        if (o->destroyed_ || o->transform_.parent() != nullptr || o->name_ != p.steps.front()) continue;
        const PathWalk<const Transform*> w = WalkPath<const Transform*>(
            &o->transform_, rest,
            [](const Transform* t, std::string_view name, std::size_t& count) -> const Transform* {
                for (const Transform* c : t->children()) {
                    if (c->gameObject().IsAlive() && c->gameObject().name() == name) {
                        count = 1;
                        return c;
                    }
                }
                return nullptr;
            },
            [](const Transform* t) -> const Transform* { return t->parent(); });
        if (w.fault == PathFault::None) return &const_cast<Transform*>(w.node)->gameObject();
    }
    return nullptr;
}

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->transform_.parent() == nullptr) out.push_back(o.get());
    return out;
}

// ---- phases ---------------------------------------------------------------------------------------
void Scene::RefreshBehaviourList() {
    behavioursChanged_ = false;
    behaviours_.clear();
    physicsHooked_.clear();
    updateHooked_.clear();
    lateHooked_.clear();
    for (const auto& o : objects_) {
        if (o->destroyed_) continue;
        for (Component* c : o->componentPtrs_) {
            if (!c->isBehaviour_ || c->destroyed_) continue;
            const auto at = static_cast<std::uint32_t>(behaviours_.size());
            behaviours_.push_back(static_cast<Behaviour*>(c));
            if (c->hooks_ & kPhysicsStepHook) physicsHooked_.push_back(at);
            if (c->hooks_ & kUpdateHook) updateHooked_.push_back(at);
            if (c->hooks_ & kLateUpdateHook) lateHooked_.push_back(at);
        }
    }
    // Room also for the behaviours of the spare clone trees, so that a frame cloning them makes
    // the list longer without allocating.
    std::size_t spare = 0;
    for (const TemplateShelf& shelf : shelves_)
        for (std::size_t k = 0; k < shelf.count; ++k)
            for (const std::unique_ptr<SceneObject>& o : shelf.trees[k].objects)
                for (const Component* c : o->componentPtrs_) spare += c->isBehaviour_ ? 1 : 0;
    if (const std::size_t room = behaviours_.size() + spare; behaviours_.capacity() < room)
        behaviours_.reserve(std::max(room, 2 * behaviours_.capacity()));
}

inline bool Scene::Visits(const Behaviour& b, std::uint64_t serial) {
    const SceneObject* o = b.object_;
    if (o->destroyed_ || !o->activeInHierarchy_ || o->constructing_) return false;
    return !b.destroyed_ && b.effectivelyEnabled_ && b.bornSerial_ < serial;
}

template <class Fn> void Scene::ForEachLiveBehaviour(Fn&& fn) {
    if (behavioursChanged_) RefreshBehaviourList();
    const std::uint64_t serial = ++phaseSerial_;
    // Behaviours added during the pass are born in it and wait for the next one, so the list as it
    // stands at the start is the whole pass; nothing in it is freed before the frame ends.
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Visits(*behaviours_[i], serial)) fn(*behaviours_[i]);
}

template <class Fn> void Scene::ForEachHookedBehaviour(const std::vector<std::uint32_t>& hooked, bool starting, Fn&& fn) {
    if (behavioursChanged_) RefreshBehaviourList();
    const std::uint64_t serial = ++phaseSerial_;
    const std::size_t n = behaviours_.size();
    // Behaviours without the hook are passed over: the pass would do nothing to them, except give
    // OnStart to one still waiting for it. Such a one raises waitingForStart_ when it is enabled,
    // so from the moment the flag is up the pass goes on over every behaviour, as a full pass does.
    std::size_t next = 0; // the first position not passed yet
    for (std::size_t k = 0;;) {
        if (starting && waitingForStart_) {
            // A pass over them all from the start leaves nothing waiting but what raises the flag
            // again (born in it, or enabled behind it); a hook's error leaves the flag up.
            if (next == 0) waitingForStart_ = false;
            try {
                for (; next < n; ++next)
                    if (Visits(*behaviours_[next], serial)) fn(*behaviours_[next]);
            } catch (...) {
                waitingForStart_ = true;
                throw;
            }
            return;
        }
        if (k == hooked.size()) return;
        next = hooked[k++];
        if (Visits(*behaviours_[next], serial)) fn(*behaviours_[next]);
        ++next;
    }
}

namespace {
// Runs OnStart first if it has not run yet; false when the behaviour is no longer enabled after it.
inline bool EnsureStarted(Behaviour& b, bool& started) {
    if (started) return true;
    started = true;
    b.OnStart();
    return b.isActiveAndEnabled();
}
} // namespace

void Scene::RunPendingStarts() {
    // Only a behaviour that became enabled before it started can be waiting; one that becomes
    // enabled during this pass raises the flag again.
    if (!startsPending_) return;
    startsPending_ = false;
    waitingForStart_ = false;
    try {
        ForEachLiveBehaviour([](Behaviour& b) { EnsureStarted(b, b.started_); });
    } catch (...) {
        waitingForStart_ = true; // those after the one that failed still wait
        throw;
    }
}

void Scene::RunPhysicsStep() {
    ForEachHookedBehaviour(physicsHooked_, true, [](Behaviour& b) {
        if (EnsureStarted(b, b.started_)) b.OnPhysicsStep();
    });
}

void Scene::RunUpdate() {
    ForEachHookedBehaviour(updateHooked_, true, [](Behaviour& b) {
        if (EnsureStarted(b, b.started_)) b.OnUpdate();
    });
}

void Scene::RunLateUpdate() {
    ForEachHookedBehaviour(lateHooked_, false, [](Behaviour& b) {
        if (b.started_) b.OnLateUpdate();
    });
}

void Scene::RunApplicationQuit() {
    ForEachLiveBehaviour([](Behaviour& b) { b.OnApplicationQuit(); });
}

void Scene::RunApplicationPause(bool paused) {
    ForEachLiveBehaviour([paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void Scene::ReleaseDestroyed() {
    if (!pendingRelease_) return;
    pendingRelease_ = false;
    NoteBehavioursChanged();
    // Components destroyed on live objects.
    for (auto& o : objects_) {
        if (o->destroyed_) continue;
        auto& comps = o->components_;
        bool any = false;
        for (auto& c : comps) any |= c->destroyed_;
        if (!any) continue;
        comps.erase(std::remove_if(comps.begin(), comps.end(), [](const std::unique_ptr<Component>& c) { return c->destroyed_; }),
                    comps.end());
        o->componentPtrs_.clear();
        for (auto& c : comps) o->componentPtrs_.push_back(c.get());
    }
    // Destroyed objects: unlink from live parents, then free.
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        Transform* p = o->transform_.parent_;
        if (p && !p->gameObject().destroyed_) o->transform_.DetachFromParent();
    }
    // Released clones still as they were built wait for their template's next clone.
    ShelveReleasedClones();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<SceneObject>& o) { return !o || o->destroyed_; }),
                   objects_.end());
}

} // namespace platform
