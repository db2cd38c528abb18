// A steady-state frame allocates nothing on the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Behaviour.h"
#include "support/AllocationCounter.h"
#include "support/EngineFixture.h"

using testing_support::g_allocations;
using testing_support::g_counting;

using namespace platform;

namespace {
// Builds fifty spinning objects, warms the engine up, then counts heap allocations over a thousand
// frames and expects none. Frame updates, physics steps and, on each fifth object, an endless
// coroutine supply the load, while parenting the rest to the scene's first object makes its motion
// pass down a hierarchy.
class Spinner : public Behaviour {
public:
    float angle = 0;
    void OnUpdate() override {
        angle += 90.f * Time::deltaTime();
        transform().SetLocalEulerAngles({0, 0, angle});
    }
    void OnPhysicsStep() override { transform().Translate({0.01f, 0, 0}, Space::World); }
};

Routine Pulse(SceneObject& o) {
    for (;;) {
        o.transform().SetLocalScale({1.1f, 1.1f, 1});
        co_await WaitForSeconds{0.25f};
        o.transform().SetLocalScale({1, 1, 1});
        co_await NextFrame{};
    }
}

class SteadyFrameTest : public testing_support::EngineTest {};
} // namespace

TEST_F(SteadyFrameTest, ThousandFramesAfterWarmUpAllocateNothing) {
    for (int i = 0; i < 50; ++i) {
        auto& o = scene().CreateObject("Spinner");
        auto& s = o.AddComponent<Spinner>();
        if (i % 5 == 0) s.StartRoutine(Pulse(o));
        if (i > 0) o.transform().SetParent(&scene().objects()[0]->transform());
    }
    StepFrames(120); // warm up
    // The counter is cleared before counting starts and counting ends before the expectation, so
    // neither warm-up nor the check is counted.
    g_allocations = 0;
    g_counting = true;
    StepFrames(1000);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
}
