// One engine run's state lives in its context: what is set up before an engine carries into it,
// and whatever a run leaves behind is gone when the next engine starts.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/loop/Engine.h"
#include "support/AllocationCounter.h"

using namespace platform;

namespace {

// A value some class keeps for the run, with a destructor that reports when it goes.
struct Tally {
    int count = 0;
    std::string label = "fresh";
    // Null by default, so a Tally reports its end only where a test asks. The int it points to
    // must outlive the engine.
    int* destroyed = nullptr;
    ~Tally() {
        if (destroyed) ++*destroyed;
    }
};

// A second slot whose destructor reads the first (made before it) while the context is cleared.
struct Reader {
    int* sawCount = nullptr;
    ~Reader() {
        // Find leaves an absent slot absent, where Get would make a new one in the middle of the
        // clearing.
        if (Tally* t = EngineContext::Current().Find<Tally>(); t && sawCount) *sawCount = t->count;
    }
};

std::unique_ptr<Engine> MakeEngine() { return std::make_unique<Engine>(std::make_unique<VirtualClock>(0.05)); }

TEST(EngineContextTest, ASecondEngineStartsFromNothing) {
    // Declared outside the block because the Tally writes to it while the engine is being
    // destroyed.
    int destroyed = 0;
    {
        auto first = MakeEngine();
        EXPECT_EQ(&EngineContext::Current(), &first->context());
        Tally& t = EngineContext::Current().Get<Tally>();
        t.count = 5;
        t.label = "used";
        t.destroyed = &destroyed;
        // At half speed a 0.05 s frame would count 0.025 s, so the delta checked at the end shows
        // whether this scale leaked into the second engine.
        Time::SetTimeScale(0.5f);
        for (int i = 0; i < 10; ++i) first->Frame();
        first->scene().CreateObject("Leftover");
        Log::SetEnabled(false);
        Application::Quit(3);
        ASSERT_EQ(Time::frameCount(), 10u);
        ASSERT_TRUE(Application::IsQuitting());
        // Still zero here, so the one destruction counted below comes from the engine's end and
        // not from an earlier copy.
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1) << "the run's values go when its engine ends";
    EXPECT_EQ(Engine::CurrentPtr(), nullptr);
    EXPECT_EQ(Scene::ActivePtr(), nullptr);

    auto second = MakeEngine();
    EXPECT_EQ(&Engine::Current(), second.get());
    EXPECT_EQ(&Scene::Active(), &second->scene());
    EXPECT_EQ(second->scene().objectCount(), 0u);
    // Asked before Get, which makes the slot when there is none and would hide a leftover.
    EXPECT_EQ(EngineContext::Current().Find<Tally>(), nullptr);
    EXPECT_EQ(EngineContext::Current().Get<Tally>().count, 0);
    EXPECT_EQ(EngineContext::Current().Get<Tally>().label, "fresh");
    EXPECT_EQ(Time::frameCount(), 0u);
    EXPECT_EQ(Time::time(), 0.f);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(Log::Enabled());
    EXPECT_FALSE(Application::IsQuitting());
    EXPECT_EQ(Application::ExitCode(), 0);
    second->Frame();
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f) << "the new engine's clock, at full speed";
}

TEST(EngineContextTest, WhatIsSetUpBeforeAnEngineCarriesIntoIt) {
    Random::InitState(42);
    const std::uint32_t expected = Random::NextUInt();
    // The draw above moved the generator on, so it is seeded again to make the engine's first draw
    // the expected one.
    Random::InitState(42);
    EngineContext::Current().Get<Tally>().count = 7;

    auto engine = MakeEngine();
    EXPECT_EQ(EngineContext::Current().Get<Tally>().count, 7);
    EXPECT_EQ(Random::NextUInt(), expected) << "a seed given before the engine starts is the run's";
    // The old engine must go before the next is made, since a second one alive at the same time
    // throws.
    engine.reset();

    // With nothing set up in between, each run draws from the generator's starting state, not
    // where the last run stopped.
    auto fresh = MakeEngine();
    // The count of 7 set before the first engine became part of that run and went with it.
    EXPECT_EQ(EngineContext::Current().Find<Tally>(), nullptr);
    const std::uint32_t firstDraw = Random::NextUInt();
    // A second draw moves the generator further, so a state carried over would give the next
    // engine the third number instead of the first.
    Random::NextUInt();
    fresh.reset();
    auto again = MakeEngine();
    EXPECT_EQ(Random::NextUInt(), firstDraw);
}

TEST(EngineContextTest, SlotsGoNewestFirstWhileTheContextIsStillCurrent) {
    // No Tally here counts -1, so this value left unchanged means the Reader found none as it
    // went.
    int sawCount = -1;
    {
        auto engine = MakeEngine();
        EngineContext::Current().Get<Tally>().count = 9;
        // Made after the Tally, so it is destroyed first and can still read the 9.
        EngineContext::Current().Get<Reader>().sawCount = &sawCount;
    }
    EXPECT_EQ(sawCount, 9) << "a value made later may still read an older one as it goes";
}

TEST(EngineContextTest, OnlyOneEngineRunsAtATime) {
    auto engine = MakeEngine();
    EngineContext::Current().Get<Tally>().count = 1;
    // The constructor itself throws, so no second engine exists afterwards, and the checks below
    // look for traces of the attempt.
    EXPECT_THROW(Engine(std::make_unique<VirtualClock>()), std::logic_error);
    EXPECT_EQ(&Engine::Current(), engine.get()) << "the refused engine takes nothing from the running one";
    EXPECT_EQ(EngineContext::Current().Get<Tally>().count, 1);
}

TEST(EngineContextTest, ReachingTheRunsStateInASteadyFrameAllocatesNothing) {
    auto engine = MakeEngine();
    EngineContext::Current().Get<Tally>();
    // The slot and the first frame may allocate, so both come before counting starts.
    engine->Frame();
    testing_support::g_allocations = 0;
    testing_support::g_counting = true;
    // The count stays 0, so the sum comes from the frame numbers: 2 to 101 after the warm-up
    // frame, 5150 in all. Checking it shows that the loop really ran frames and read the state.
    long sum = 0;
    for (int i = 0; i < 100; ++i) {
        engine->Frame();
        sum += EngineContext::Current().Get<Tally>().count + static_cast<long>(Time::frameCount());
    }
    // Counting stops before the expectations, so that what the test framework allocates stays out
    // of the number.
    testing_support::g_counting = false;
    EXPECT_EQ(testing_support::g_allocations, 0);
    EXPECT_GT(sum, 0);
}

} // namespace
