#pragma once
// A named node of the scene: a transform, components in the order added, and an active flag.
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace platform {

class Scene;
class ObjectTemplate;

// A final class that names its own type (ZINTOR_REFLECT): a component is one exactly when its
// type is that one.
template <class T> inline constexpr bool kKnownExactly =
    std::is_final_v<T>&& std::is_same_v<decltype(&T::GetType), const TypeInfo& (T::*)() const>;

class SceneObject final : public Object {
    ZINTOR_REFLECT(SceneObject)
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    // "/Root/Child/Grandchild"
    std::string Path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    bool survivesSceneChanges() const { return survives_; }
    void SetSurvivesSceneChanges(bool s) { survives_ = s; }

    // True when a behaviour on this object (enabled or not, not destroyed) has a contact hook
    // (OnTriggerEnter, OnTriggerStay or OnTriggerExit): contacts of its colliders can be heard.
    bool HearsContacts() const;

    // Components in the order added (destroyed ones stay listed until the end of the frame).
    std::span<Component* const> components() const { return {componentPtrs_.data(), componentPtrs_.size()}; }

    template <class T> T* GetComponent() const {
        if constexpr (kKnownExactly<T>) {
            // Nothing derives from it: its own type, a pointer compare, says what a cast would.
            const TypeInfo& type = TypeOf<T>();
            for (Component* c : componentPtrs_)
                if (!c->destroyed_ && &c->GetType() == &type) return static_cast<T*>(c);
        } else {
            for (Component* c : componentPtrs_)
                if (!c->destroyed_)
                    if (T* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (Component* c : componentPtrs_)
            if (!c->destroyed_)
                if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only with includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (c->gameObject().IsAlive())
                if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // Nearest up the parent chain, this object first.
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    // Adds a component; required components are added first when absent. Its creation hooks run
    // inside this call when the object is active in the hierarchy.
    template <class T> T& AddComponent() {
        const TypeInfo& type = TypeOf<T>();
        Component* spare = TakeSpareComponent(type);
        return static_cast<T&>(Attach(std::unique_ptr<Component>(spare ? spare : new T()), type));
    }
    Component& AddComponent(const TypeInfo& type);

    bool IsDestroyed() const { return destroyed_; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    Component& Attach(std::unique_ptr<Component> c, const TypeInfo& type);
    // A fresh component of exactly this type built in the storage of one that a reused clone let
    // go (see Scene::MakeOver), or nullptr when the scene keeps none.
    Component* TakeSpareComponent(const TypeInfo& type);
    void AddRequired(const TypeInfo& type);
    void OnParentChanged();
    void RefreshActive(); // recomputes activeInHierarchy here and below, running hooks
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* c : transform_.children())
            if (c->gameObject().IsAlive()) c->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    Scene* scene_;
    std::string name_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Component*> componentPtrs_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool survives_ = false;
    bool destroyed_ = false;
    bool constructing_ = false; // being built by a clone: hooks wait until the tree is complete
    std::uint64_t creationIndex_ = 0;
    // Built by a clone: the clone's root (this object, for the root). The root also knows its
    // template and how many objects the clone built, so that once the whole tree is released
    // unchanged its storage can serve the template's next clone.
    SceneObject* cloneRoot_ = nullptr;
    const ObjectTemplate* clonedFrom_ = nullptr;
    std::uint32_t treeSize_ = 0;
    std::uint32_t builtComponents_ = 0; // components the clone gave this object
    std::uint32_t treeIndex_ = 0; // where the clone built this object in its tree (root 0)
};

template <class T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponents() const { return object_->GetComponents<T>(); }

} // namespace platform
