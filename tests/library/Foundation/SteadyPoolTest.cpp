// A warmed-up pool hands out, takes back and deactivates objects without touching the heap.
// This file replaces the global operator new of the test_library program to count allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "library/TemplatePool.h"
#include "library/Timer.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ObjectTemplate.h"
#include "support/AllocationCounter.h"
#include "support/EngineFixture.h"

using testing_support::g_allocations;
using testing_support::g_counting;

// The replacement pair below is matched; GCC cannot see that through the inlined calls.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

using namespace platform;
using PlenkLibrary::TemplatePool;

namespace {

class Drop : public Behaviour {
    ZINTOR_REFLECT(Drop)
};
void Drop::DescribeType(TypeBuilder<Drop>& t) { t.Base<Behaviour>(); }

// Takes a drop every few frames, lets old ones fall out of use, and clears the lot now and then.
class Rain : public Behaviour {
public:
    TemplatePool<Drop>* pool = nullptr;
    PlenkLibrary::Timer timer;
    int frame = 0;
    void OnUpdate() override {
        ++frame;
        if (frame % 3 == 0) {
            Drop& d = pool->Get();
            (void)d;
        }
        if (frame % 7 == 0 && pool->LastSpawned().alive()) pool->LastSpawned()->gameObject().SetActive(false);
        if (frame % 90 == 0) pool->DeactivateAll();
        if (timer.IsExpired()) timer.Start(0.5f);
    }
};

class SteadyPoolTest : public testing_support::EngineTest {};

TEST_F(SteadyPoolTest, PoolWorkAllocatesNothingOnceWarm) {
    ObjectTemplate dropTemplate;
    dropTemplate.name = "Drop";
    dropTemplate.root.Add<Drop>();
    SceneObject& owner = scene().CreateObject("Sky");
    TemplatePool<Drop> pool(owner, &dropTemplate, 30);
    Rain& rain = owner.AddComponent<Rain>();
    rain.pool = &pool;

    StepFrames(400); // warm up: every list has reached its working size
    const std::size_t made = pool.allObjects.size();
    g_allocations = 0;
    g_counting = true;
    StepFrames(2000);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    EXPECT_EQ(pool.allObjects.size(), made) << "objects were reused, not cloned";
}

} // namespace
