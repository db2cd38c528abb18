#pragma once
// Fills the class-wide instance slot of a singleton component class exactly once.
//
// A singleton class reaches its slot through `static platform::Ref<T>& instance()` (returning
// Singleton<T>::Slot(), which belongs to the engine run: the next engine finds it empty) and
// claims it from its creation hook:
//
//   void AudioManager::OnCreate() {
//       if (!PlenkLibrary::Singleton<AudioManager>::AssignOnAwake(this, instance())) return;
//       ... own set-up, only for the component that took the slot ...
//   }
//
// A class whose accessor must never come back empty calls AssignOnCall first:
//
//   Game& Game::Instance() { PlenkLibrary::Singleton<Game>::AssignOnCall(instance()); return *instance(); }
//
// "Empty" is the platform's liveness test: a slot that was never filled, or whose component has
// been destroyed since.
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Behaviour.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary {

namespace singleton_detail {
// The short name of an object's own class (its most derived class, reflected or not).
std::string ShortClassName(const std::type_info& type);
void ReportEmptyObject(const std::string& className);
void ReportDuplicate(const std::string& className);
} // namespace singleton_detail

template <class T> class Singleton {
    static_assert(std::is_base_of_v<platform::Behaviour, T>, "a singleton is a behaviour component class");

public:
    Singleton() = delete;

    // The class's instance slot in the current engine run.
    static platform::Ref<T>& Slot() { return platform::EngineContext::Current().Get<InstanceSlot>().ref; }

    // Called by the component `obj` itself from its creation hook. True when `obj` took the slot;
    // a second component of the class is reported, destroyed (the component only, its scene object
    // stays) and answered with false; `obj` already in the slot gives false without a message.
    // A destroyed `obj` is reported as an error (the arguments were probably swapped) and then treated
    // like any other; nullptr is a caller error (std::invalid_argument).
    static bool AssignOnAwake(T* obj, platform::Ref<T>& instance) {
        if (obj == nullptr) throw std::invalid_argument("Singleton::AssignOnAwake needs the calling component, not nullptr");
        const bool objAlive = obj->IsAlive();
        if (!objAlive) singleton_detail::ReportEmptyObject(singleton_detail::ShortClassName(typeid(*obj)));

        if (!instance.alive()) {
            instance = platform::Ref<T>(obj);
            if (objAlive) obj->gameObject().SetSurvivesSceneChanges(true);
            return true;
        }
        if (instance.raw() != obj) {
            singleton_detail::ReportDuplicate(singleton_detail::ShortClassName(typeid(*obj)));
            if (objAlive) obj->scene().Destroy(static_cast<platform::Component&>(*obj));
            return false;
        }
        return false;
    }

    // Fills an empty slot by creating, in the active scene, a scene object named after the class
    // (for Game: "Game") carrying a new component of the class; the component's creation hook runs
    // inside this call. True when it created one; false when the slot was already filled.
    static bool AssignOnCall(platform::Ref<T>& instance) {
        if (instance.alive()) return false;
        platform::SceneObject& object = platform::Scene::Active().CreateObject(platform::TypeOf<T>().name);
        T& component = object.AddComponent<T>();
        instance = platform::Ref<T>(&component);
        object.SetSurvivesSceneChanges(true);
        return true;
    }

private:
    struct InstanceSlot {
        platform::Ref<T> ref;
    };
};

} // namespace PlenkLibrary
