#pragma once
// The manager of one kind of popup: a singleton (one per entity class) that owns the pool of
// popups and steps every live one once per frame. On creation it claims its slot and, only then,
// builds the pool over `templateObject` (a clone of it must carry a TEntity and its renderer) as
// children of its own scene object, preloading `expectedCount` popups. The pool never refuses: with
// no popup free it clones another. Frames in which game time stands still step no popup.
#include <cstddef>
#include <memory>
#include <type_traits>

#include "effects/WaftEntity2D.h"
#include "library/Singleton.h"
#include "library/TemplatePool.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"

template <class TEntity> class Waft2D : public platform::Behaviour {
    static_assert(std::is_base_of_v<WaftEntity2D, TEntity>, "a popup manager hands out popup entities");
    ZINTOR_REFLECT(Waft2D)
public:
    // Popups preloaded into the pool; set in the scene, 0 to kMaxExpectedCount (the game's
    // managers preload 16 and 4).
    int expectedCount = 10;
    static constexpr int kMaxExpectedCount = 1000;
    // The template cloned for each popup; set in the scene.
    const platform::ObjectTemplate* templateObject = nullptr;
    // Built on creation by the manager that holds the slot; its allObjects lists every popup made.
    std::unique_ptr<PlenkLibrary::TemplatePool<TEntity>> wafts;

    // The manager of this kind, or nullptr when there is none.
    static Waft2D* Instance() { return instance().tryGet(); }

    void OnCreate() override {
        if (!PlenkLibrary::Singleton<Waft2D>::AssignOnAwake(this, instance())) return;
        wafts = std::make_unique<PlenkLibrary::TemplatePool<TEntity>>(gameObject(), templateObject, expectedCount);
    }

    void OnUpdate() override {
        // Popups move by so much per frame: a frame in which no game time passes (a paused run)
        // steps none, so they wait with the rest of the world.
        if (!wafts || platform::Time::deltaTime() <= 0.f) return;
        // By index, re-reading the length: a step may hand out nothing, but stays safe if it does.
        for (std::size_t i = 0; i < wafts->allObjects.size(); ++i) {
            TEntity* waft = wafts->allObjects[i].tryGet();
            if (waft != nullptr && waft->enabled() && waft->gameObject().activeInHierarchy()) waft->Step();
        }
    }

protected:
    // A popup from the pool of the manager in the slot, placed at `position`. With no manager in the
    // scene this is a caller error (platform::MissingObjectError).
    static TEntity& Take(const glm::vec3& position) {
        Waft2D& manager = *instance();
        if (!manager.wafts) throw platform::MissingObjectError("the popup manager has no pool of popups");
        TEntity& waft = manager.wafts->Get();
        waft.transform().SetPosition(position);
        return waft;
    }

private:
    static platform::Ref<Waft2D>& instance() { return PlenkLibrary::Singleton<Waft2D>::Slot(); }
};

template <class TEntity> void Waft2D<TEntity>::DescribeType(platform::TypeBuilder<Waft2D>& t) {
    t.template Base<platform::Behaviour>()
        .Field("expectedCount", &Waft2D::expectedCount)
        .Min(0)
        .Max(kMaxExpectedCount)
        .Field("templateObject", &Waft2D::templateObject)
        .Required();
}
