#pragma once
// Hands out behaviour components of class Script that live on clones of one template, and takes
// them back once they are free, so objects that come and go often are cloned once and reused.
//
// Nothing is handed back explicitly: game code deactivates a handed-out object, and the pool looks
// over its handed-out objects at most once per second of scaled time (only inside Get); every
// object that meets the free condition (by default: its scene object has been deactivated) goes
// back to the free stack, the most recently freed first out. Clones stay children of the owner
// object and are never destroyed by the pool.
#include <cstddef>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "library/LockedStack.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace PlenkLibrary {

template <class Script> class TemplatePool {
    static_assert(std::is_base_of_v<platform::Component, Script>, "a pool hands out components");

public:
    // True when a handed-out object is free to be reused.
    using FreeCondition = std::function<bool(Script&)>;

    // The template that is cloned; its root object must carry a Script.
    const platform::ObjectTemplate* templateObject = nullptr;
    // Every clone the pool has made and still knows, in the order made.
    std::vector<platform::Ref<Script>> allObjects;

    // Makes no clone.
    TemplatePool(platform::SceneObject& ownerObject, const platform::ObjectTemplate* templateObject)
        : templateObject(templateObject), ownerObject(&ownerObject) {
        freeCondition = [](Script& obj) { return ObjectIsInactive(obj); };
    }
    // Then makes `capacity` free (inactive) clones.
    TemplatePool(platform::SceneObject& ownerObject, const platform::ObjectTemplate* templateObject, int capacity)
        : TemplatePool(ownerObject, templateObject) {
        Preload(capacity);
    }
    // The same, with the given free condition.
    TemplatePool(platform::SceneObject& ownerObject, const platform::ObjectTemplate* templateObject, int capacity,
                 FreeCondition objectFreeCondition)
        : TemplatePool(ownerObject, templateObject) {
        SetObjectFreeCondition(std::move(objectFreeCondition)); // checked before any clone is made
        Preload(capacity);
    }
    TemplatePool(const TemplatePool&) = delete;
    TemplatePool& operator=(const TemplatePool&) = delete;

    // A handed-out object: the most recently freed one (activated), or a new clone when none is
    // free (with the active state of its template).
    Script& Get() {
        PeriodicScan();
        platform::Ref<Script> next;
        while (freeObjects.TryPop(next)) {
            if (next.alive()) break;
            Forget(next); // destroyed while it waited in the stack
            next.reset();
        }
        if (next.alive()) {
            lastSpawned = next;
            next->gameObject().SetActive(true);
        } else {
            next = MakeClone();
            lastSpawned = next;
            allObjects.push_back(next);
        }
        objects.push_back(next);
        return *next;
    }

    // Deactivates every handed-out object and makes it free. Objects that were already free stay
    // free, and the object handed out last is the next one Get returns.
    void DeactivateAll() {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const platform::Ref<Script> entry = objects[i];
            if (entry.alive()) {
                entry->gameObject().SetActive(false);
                freeObjects.Push(entry);
            } else {
                Forget(entry);
            }
        }
        objects.clear();
        lastSpawned.reset();
    }

    // The object the latest Get returned; empty once a scan has freed it, after DeactivateAll, and
    // when it has been destroyed.
    const platform::Ref<Script>& LastSpawned() const { return lastSpawned; }

    const FreeCondition& ObjectFreeCondition() const { return freeCondition; }
    // An empty condition is refused (std::invalid_argument).
    void SetObjectFreeCondition(FreeCondition condition) {
        if (!condition) throw std::invalid_argument("TemplatePool: the free condition must be a callable");
        freeCondition = std::move(condition);
    }

    // Objects currently handed out, in the order handed out.
    std::size_t HandedOutCount() const { return objects.size(); }
    // Objects waiting in the free stack.
    std::size_t FreeCount() const { return freeObjects.Count(); }

protected:
    // Handed-out objects, in the order they were handed out.
    std::vector<platform::Ref<Script>> objects;
    platform::Ref<Script> lastSpawned;

    // Makes `count` free clones (inactive, in the free stack). Negative counts are refused.
    void Preload(int count) {
        if (count < 0) throw std::invalid_argument("TemplatePool: cannot preload " + std::to_string(count) + " objects");
        const auto n = static_cast<std::size_t>(count);
        allObjects.reserve(allObjects.size() + n);
        objects.reserve(objects.size() + n);
        freeObjects.Reserve(freeObjects.Count() + n);
        for (std::size_t made = 0; made < n; ++made) {
            platform::Ref<Script> clone = MakeClone();
            clone->gameObject().SetActive(false);
            allObjects.push_back(clone);
            freeObjects.Push(std::move(clone));
        }
    }

private:
    static bool ObjectIsInactive(Script& obj) { return !obj.gameObject().activeSelf(); }

    platform::Ref<Script> MakeClone() {
        if (templateObject == nullptr) throw std::logic_error("TemplatePool: there is no template to clone");
        platform::SceneObject& owner = *ownerObject;
        platform::SceneObject& clone =
            owner.scene().Clone(*templateObject, glm::vec3(0.f, 0.f, 0.f), glm::quat(1.f, 0.f, 0.f, 0.f), &owner);
        Script* script = clone.GetComponent<Script>();
        if (script == nullptr) {
            owner.scene().Destroy(clone);
            throw std::logic_error("TemplatePool: the template " + templateObject->name + " carries no " +
                                   platform::TypeOf<Script>().name);
        }
        return platform::Ref<Script>(script);
    }

    // Scans at most once per timePerScan seconds of scaled time (strictly more must have passed).
    void PeriodicScan() {
        {
            std::lock_guard lock(periodLock);
            const float now = platform::Time::time();
            if (now - lastScan <= timePerScan) return;
            lastScan = now;
        }
        Scan();
    }

    // Drops destroyed handed-out objects and frees those that meet the free condition.
    void Scan() {
        std::lock_guard lock(scanLock);
        std::size_t i = 0;
        while (i < objects.size()) {
            const platform::Ref<Script> entry = objects[i];
            if (!entry.alive()) {
                objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
                Forget(entry);
            } else if (freeCondition(*entry)) {
                entry->gameObject().SetActive(false);
                freeObjects.Push(entry);
                if (lastSpawned.token() == entry.token()) lastSpawned.reset();
                objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }

    // Removes an object from allObjects (compared by identity, which outlives the object).
    void Forget(const platform::Ref<Script>& gone) {
        for (std::size_t i = 0; i < allObjects.size(); ++i) {
            if (allObjects[i].token() == gone.token()) {
                allObjects.erase(allObjects.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    LockedStack<platform::Ref<Script>> freeObjects;
    std::recursive_mutex periodLock;
    std::recursive_mutex scanLock;
    float timePerScan = 1.f;
    float lastScan = 0.f;
    platform::Ref<platform::SceneObject> ownerObject;
    FreeCondition freeCondition;
};

} // namespace PlenkLibrary
