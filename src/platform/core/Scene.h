#pragma once
// The scene owns every scene object and component, runs their hooks phase by phase, and hosts
// the per-scene services of the engine (physics world, draw lists, audio sources...).
//
// What a back end provides: none; the kernel (objects, reflection, routines) is plain C++ and runs
// the same in every build.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/routine/RoutineScheduler.h"

namespace platform {

class Behaviour;
class EventBase;

// A per-scene engine service. Created on first use, destroyed after the scene's objects.
class SceneService {
public:
    virtual ~SceneService() = default;
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene the game is playing. Engine-wide code (singletons, pools) creates objects here.
    static Scene& Active();
    static Scene* ActivePtr();
    static void SetActive(Scene* scene);

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Builds a fresh tree from the template at a world position and rotation, optionally under a
    // parent. References inside the template resolve to the clone's own objects.
    SceneObject& Clone(const ObjectTemplate& t, const glm::vec3& position, const glm::quat& rotation,
                       SceneObject* parent = nullptr);
    // The same with the template's own pose, local to the parent.
    SceneObject& Clone(const ObjectTemplate& t, SceneObject* parent = nullptr);
    // Builds trees of the template ahead of play, so that as long as no more than `trees` clones of it
    // exist at once, cloning it reuses one of them (made over exactly as a fresh clone is built)
    // instead of allocating. No hook runs for a tree before it is cloned.
    void Reserve(const ObjectTemplate& t, std::size_t trees);
    // Builds several root trees at once (a scene file); absolute paths may cross between them.
    std::vector<SceneObject*> Instantiate(std::span<const ObjectDesc> roots);
    // Builds the template into a scratch scene of its own and applies its values, running no hook,
    // so that a value a member refuses is found when the template loads rather than when it is
    // first cloned. References into the scene the clones land in ("/...") are left out. Throws
    // TemplateError at the refused value's place.
    static void TryBuild(const ObjectTemplate& t);

    // Gone at once; memory is released at the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);

    // "/A/B/C" or "A/B/C" from the roots; nullptr when nothing is there.
    SceneObject* Find(std::string_view path) const;
    std::vector<SceneObject*> Roots() const;
    std::size_t objectCount() const { return objects_.size(); }
    std::span<const std::unique_ptr<SceneObject>> objects() const { return objects_; }

    RoutineScheduler& routines() { return routines_; }

    // Counts the changes of parent among the scene's objects, for caches that follow the hierarchy.
    std::uint64_t hierarchySerial() const { return hierarchySerial_; }
    void NoteHierarchyChanged() { ++hierarchySerial_; }
    // Counts the changes of the set of behaviours (added, built by a clone, released), for caches
    // that follow which objects have which hooks.
    std::uint64_t behaviourSerial() const { return behaviourSerial_; }

    template <class T> T& Service() {
        static const char tag = 0;
        for (auto& [k, s] : services_)
            if (k == &tag) return static_cast<T&>(*s);
        services_.emplace_back(&tag, std::make_unique<T>(*this));
        return static_cast<T&>(*services_.back().second);
    }

    // Frame phases, called by the engine's loop.
    void RunPendingStarts();
    void RunPhysicsStep();
    void RunUpdate();
    void RunLateUpdate();
    void RunApplicationQuit();
    void RunApplicationPause(bool paused);
    void ReleaseDestroyed();
    // Calls fn on every effectively enabled behaviour of the object whose type has the hook (a
    // BehaviourHook), in the order added.
    template <class Fn> static void ForEachBehaviour(SceneObject& o, std::uint8_t hook, Fn&& fn);

private:
    friend class SceneObject;
    friend class Component;
    friend class Behaviour;

    SceneObject& NewObject(std::string name, SceneObject* parent);
    void BuildTree(const ObjectDesc& d, SceneObject* parent, std::vector<SceneObject*>& built);
    // Clone's shared part: a tree of the template (reused or built), placed, filled in and awake.
    SceneObject& CloneTree(const ObjectTemplate& t, SceneObject* parent, const glm::vec3* position, const glm::quat* rotation);
    // A released tree of the template, made over as a fresh clone builds it (nullptr when none fits).
    SceneObject* ReuseTree(const ObjectTemplate& t, SceneObject* parent);
    bool MakeOver(const ObjectDesc& d, std::span<std::unique_ptr<SceneObject>> tree, std::size_t& at, SceneObject* parent,
                  bool check);
    // Keeps the released clones whose trees are still as their clone built them, the objects
    // released ahead of their root included.
    void ShelveReleasedClones();
    // The released tree rooted at objects_[i]: shelved when whole, else freed; the index of its
    // last object listed.
    std::size_t ShelveTree(std::size_t i);
    void ApplyFields(const ObjectDesc& d, SceneObject& o, SceneObject* templateRoot);
    void ApplyValue(const TypeInfo& type, void* dst, const ValueDesc& v, SceneObject* templateRoot);
    void FillList(const TypeInfo& type, void* dst, const ValueDesc& v, SceneObject* templateRoot);
    void ApplyMember(const MemberInfo& m, Instance inst, const ValueDesc& v, SceneObject* templateRoot);
    Object* ResolveObjectPath(const ValueDesc& v, const TypeInfo& wanted, SceneObject* templateRoot);
    void AddBindings(EventBase& ev, const ValueDesc& v, SceneObject* templateRoot);
    bool SkipsPath(const std::string& path) const { return trial_ && !path.empty() && path.front() == '/'; }
    void Awaken(SceneObject& root);

    // Hooks
    void CreateComponent(Component& c); // OnCreate, then OnEnable if effectively enabled
    void UpdateEnabledState(Component& c); // runs OnEnable/OnDisable when the effective state changed
    void DestroyComponentNow(Component& c, bool fromObject);
    void DestroyTree(SceneObject& o);
    template <class Fn> void ForEachLiveBehaviour(Fn&& fn);
    // A pass calls a behaviour while it and its object are live and it is enabled, unless it was
    // born in the pass.
    static bool Visits(const Behaviour& b, std::uint64_t serial);
    // Like ForEachLiveBehaviour, for a phase whose hook only some types have: visits the ones at the positions
    // `hooked` lists. With `starting` the pass also gives OnStart to every behaviour still waiting
    // for it, as a pass over all of them does: while one may be waiting (waitingForStart_), it visits
    // every behaviour from where it stands.
    template <class Fn> void ForEachHookedBehaviour(const std::vector<std::uint32_t>& hooked, bool starting, Fn&& fn);
    // The behaviours in visiting order (objects by creation, components as added), made again
    // after behaviours were added or released.
    void RefreshBehaviourList();

    std::vector<std::unique_ptr<SceneObject>> objects_;
    // Released clone trees by template, each in build order (root first), ready to be made over
    // into the template's next clone instead of being freed and allocated again.
    struct SpareTree {
        std::vector<std::unique_ptr<SceneObject>> objects;
    };
    struct TemplateShelf {
        const ObjectTemplate* source = nullptr;
        std::vector<SpareTree> trees; // the first `count` hold a tree
        std::size_t count = 0;
        std::size_t made = 0; // trees of the template in the scene, live or spare
        // Objects of live clones released ahead of their tree's root (a piece destroyed on its
        // own), kept until the root goes so that the whole tree can go on the shelf.
        std::vector<std::unique_ptr<SceneObject>> loose;
    };
    std::vector<TemplateShelf> shelves_;
    TemplateShelf& ShelfOf(const ObjectTemplate& t);
    void Shelve(TemplateShelf& shelf, std::size_t first, std::size_t n);
    void MadeOne(TemplateShelf& shelf, std::size_t objects);
    // Marks a tree just built from the template as its clone: the root first, then the rest in
    // build order.
    static void MarkClone(const ObjectTemplate& t, std::span<SceneObject* const> tree);
    // Components that hooks added to clones since reused (a saw's inner circle), kept to serve the
    // next AddComponent of their type: a clone made over and given the same component again in its
    // hook allocates nothing. Bounded by the room taken when the scene was made.
    std::vector<std::unique_ptr<Component>> spareComponents_;
    static constexpr std::size_t kSpareComponents = 16;
    void KeepSpareComponent(std::unique_ptr<Component> c);
    Component* TakeSpareComponent(const TypeInfo& type);
    std::vector<SceneObject*> awakening_; // Awaken's work list, shared by nested clones
    std::vector<SceneObject*> built_; // BuildTree's list for clones
    std::vector<std::pair<const void*, std::unique_ptr<SceneService>>> services_;
    RoutineScheduler routines_;
    std::uint64_t nextCreationIndex_ = 1;
    std::uint64_t phaseSerial_ = 1;
    std::uint64_t hierarchySerial_ = 0;
    bool startsPending_ = false; // an enabled behaviour may still wait for its OnStart
    // The same, cleared only by a pass over every behaviour that ran to its end: while it is down,
    // every enabled behaviour has started.
    bool waitingForStart_ = false;
    std::vector<Behaviour*> behaviours_;
    std::vector<std::uint32_t> physicsHooked_; // positions in behaviours_ of those with OnPhysicsStep
    std::vector<std::uint32_t> updateHooked_; // with OnUpdate
    std::vector<std::uint32_t> lateHooked_; // with OnLateUpdate
    bool behavioursChanged_ = false;
    std::uint64_t behaviourSerial_ = 0;
    void NoteBehavioursChanged() {
        behavioursChanged_ = true;
        ++behaviourSerial_;
    }
    bool pendingRelease_ = false;
    bool tearingDown_ = false;
    bool trial_ = false; // TryBuild's scratch scene: paths into the real scene are skipped
};

template <class Fn> void Scene::ForEachBehaviour(SceneObject& o, std::uint8_t hook, Fn&& fn) {
    for (std::size_t j = 0; j < o.componentPtrs_.size(); ++j) {
        Component* c = o.componentPtrs_[j];
        if (c->isBehaviour_ && (c->hooks_ & hook) && !c->destroyed_ && c->effectivelyEnabled_) fn(static_cast<Behaviour&>(*c));
    }
}

} // namespace platform
