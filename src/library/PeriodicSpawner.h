#pragma once
// A behaviour that takes one object from a pool every SpawnPeriod seconds of scaled time while it
// is spawning, and tells the subclass about it through OnSpawn.
//
// The class makes no pool of its own: a subclass builds one (usually in its creation hook) and
// hands it over with SetSpawner before calling Begin. A subclass that overrides OnUpdate calls
// PeriodicSpawner::OnUpdate from it.
#include <stdexcept>

#include "library/TemplatePool.h"
#include "library/Timer.h"
#include "platform/core/Behaviour.h"
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary {

template <class Script> class PeriodicSpawner : public platform::Behaviour {
    ZINTOR_REFLECT(PeriodicSpawner)
public:
    // Starts the period; the first object is taken when it has run out.
    void Begin() {
        spawnTimer.Start(SpawnPeriod());
        spawning = true;
    }
    // Stops spawning and deactivates every object the pool has handed out.
    void End() {
        spawning = false;
        Pool().DeactivateAll();
    }

    void OnUpdate() override {
        if (!spawning || !spawnTimer.IsExpired()) return;
        TemplatePool<Script>& pool = Pool();
        platform::Ref<Script> previous = pool.LastSpawned();
        pool.Get();
        OnSpawn(previous);
        spawnTimer.Start(SpawnPeriod());
    }

protected:
    Timer spawnTimer;
    bool spawning = false;

    // Seconds of scaled time between two objects.
    virtual float SpawnPeriod() const = 0;
    // Called after each object is taken, with the object taken before it (empty on the first, and
    // when that one has been freed or destroyed since). The new object is the pool's LastSpawned.
    virtual void OnSpawn(platform::Ref<Script> previous) = 0;

    // The pool objects are taken from; it must outlive its use here. nullptr removes it.
    void SetSpawner(TemplatePool<Script>* pool) { spawner = pool; }
    TemplatePool<Script>* Spawner() const { return spawner; }

private:
    TemplatePool<Script>& Pool() const {
        if (spawner == nullptr) throw std::logic_error("PeriodicSpawner: no pool has been given (SetSpawner)");
        return *spawner;
    }

    TemplatePool<Script>* spawner = nullptr;
};

template <class Script> void PeriodicSpawner<Script>::DescribeType(platform::TypeBuilder<PeriodicSpawner>& t) {
    t.template Base<platform::Behaviour>();
}

} // namespace PlenkLibrary
