#pragma once
// The base of everything attached to a scene object.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/reflect/Reflect.h"

namespace platform {

class SceneObject;
class Transform;
class Scene;

class Component : public Object {
    ZINTOR_REFLECT(Component)
public:
    Component() = default;
    ~Component() override;

    SceneObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    const std::string& name() const;

    // The component's own switch. Effective only while its object is active in the hierarchy.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponents() const;

    // Lifecycle hooks (see Behaviour for the frame hooks).
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    bool created() const { return created_; }
    // True from the moment its destruction has stopped its routines: nothing may start on it again.
    bool destructionBegun() const { return destructionBegun_; }

protected:
    // Engine components (colliders, renderers, sources) keep their service registrations here; these
    // run just before the public hooks of the same name and are not meant for game code.
    virtual void EngineCreate() {}
    virtual void EngineEnable() {}
    virtual void EngineDisable() {}
    virtual void EngineDestroy() {}

private:
    friend class SceneObject;
    friend class Scene;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool effectivelyEnabled_ = false; // the state the hooks last reported
    bool isBehaviour_ = false;
    std::uint8_t hooks_ = 0xFF; // behaviours: the hooks of the type it was built as (BehaviourHook)
    bool destroyed_ = false;
    bool destructionBegun_ = false;
    std::uint64_t bornSerial_ = 0; // the phase it was created in
    int descIndex_ = -1; // built by a clone: its place in the object's description (-1: a required one)
    friend class Behaviour;
};

} // namespace platform
