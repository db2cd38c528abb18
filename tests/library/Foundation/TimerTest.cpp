// Timers: a period measured against one clock; expiry is a comparison that changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "library/Timer.h"
#include "library/TimerFixed.h"
#include "library/TimerFixedUnscaled.h"
#include "library/TimerUnscaled.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "support/EngineFixture.h"

using namespace platform;
using namespace PlenkLibrary;

namespace {

// Frames of a quarter second: every clock value below is exact in float.
class TimerTest : public testing_support::EngineTest {
protected:
    TimerTest() : EngineTest(0.25) {}
};

TEST_F(TimerTest, IdleTimerCountsAsExpiredFromTimeZero) {
    StepFrames(3); // 0.75 s
    Timer never;
    Timer reset;
    reset.Start(10.f);
    StepFrames(1); // 1.0 s
    reset.Reset();
    for (const Timer* t : {&never, &reset}) {
        EXPECT_FALSE(t->IsRunning());
        EXPECT_EQ(t->Period(), 0.f);
        EXPECT_EQ(t->TimeStarted(), 0.f);
        EXPECT_EQ(t->TimeOfExpiry(), 0.f);
        EXPECT_TRUE(t->IsExpired());
        EXPECT_EQ(t->Elapsed(), 1.f);
        EXPECT_EQ(t->Remaining(), -1.f);
    }
}

TEST_F(TimerTest, ExpiresWhenElapsedReachesThePeriodExactly) {
    StepFrames(2); // 0.5 s
    Timer t;
    t.Start(0.f);
    EXPECT_TRUE(t.IsExpired()) << "a zero period is over at once";

    t.Start(0.75f);
    EXPECT_TRUE(t.IsRunning());
    EXPECT_EQ(t.TimeStarted(), 0.5f);
    EXPECT_EQ(t.TimeOfExpiry(), 1.25f);
    StepFrames(2); // 1.0 s
    EXPECT_FALSE(t.IsExpired());
    EXPECT_EQ(t.Remaining(), 0.25f);
    StepFrames(1); // 1.25 s: elapsed == period
    EXPECT_TRUE(t.IsExpired());
    EXPECT_EQ(t.Remaining(), 0.f);
    StepFrames(1);
    EXPECT_EQ(t.Remaining(), -0.25f) << "negative after expiry";
    EXPECT_TRUE(t.IsRunning()) << "expiry changes no field";

    t.Start(-1.f);
    EXPECT_TRUE(t.IsExpired()) << "a negative period is over at once";
}

TEST_F(TimerTest, EachTimerReadsItsOwnClock) {
    Time::SetTimeScale(0.5f);
    StepFrames(8); // 2 s of real frames, 1 s of scaled time
    struct Case {
        const char* name;
        std::unique_ptr<CustomTimer> timer;
        std::function<float()> clock;
    };
    Case cases[] = {
        {"Timer", std::make_unique<Timer>(), [] { return Time::time(); }},
        {"TimerFixed", std::make_unique<TimerFixed>(), [] { return Time::physicsTime(); }},
        {"TimerUnscaled", std::make_unique<TimerUnscaled>(), [] { return Time::unscaledTime(); }},
        {"TimerFixedUnscaled", std::make_unique<TimerFixedUnscaled>(), [] { return Time::physicsUnscaledTime(); }},
    };
    float startedAt[4];
    for (int i = 0; i < 4; ++i) {
        cases[i].timer->Start(100.f);
        startedAt[i] = cases[i].clock();
        EXPECT_EQ(cases[i].timer->TimeStarted(), startedAt[i]) << cases[i].name;
    }
    StepFrames(5);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].timer->Elapsed(), cases[i].clock() - startedAt[i]);
        EXPECT_GT(cases[i].timer->Elapsed(), 0.f);
    }
    // Scaled and unscaled clocks really differ here, so each timer is told apart.
    EXPECT_EQ(cases[0].timer->Elapsed(), 0.625f);
    EXPECT_EQ(cases[2].timer->Elapsed(), 1.25f);
    Time::SetTimeScale(1.f);
}

// Several physics steps run inside one long frame; each reads the unscaled moment at which it began,
// not the frame's end, on whatever time scale the frame runs.
TEST_F(TimerTest, FixedUnscaledTimerReadsTheUnscaledStartOfEachStep) {
    struct Probe : Behaviour {
        std::vector<float> unscaled, scaled;
        void OnPhysicsStep() override {
            TimerFixedUnscaled fixedUnscaled; // never started: Elapsed is its clock
            TimerFixed fixed;
            unscaled.push_back(fixedUnscaled.Elapsed());
            scaled.push_back(fixed.Elapsed());
        }
    };
    struct Case {
        float scale;
        int steps; // in the first quarter-second frame
        float unscaledPerStep; // unscaled seconds between steps
        float nextFrameFirstStep; // unscaled start of the second frame's first step
    };
    const Case cases[] = {{1.f, 12, 0.02f, 0.26f}, {0.5f, 6, 0.04f, 0.28f}, {0.25f, 3, 0.08f, 0.32f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        TearDown();
        SetUp();
        auto& probe = scene().CreateObject("Probe").AddComponent<Probe>();
        Time::SetTimeScale(c.scale);
        StepFrames(1);
        ASSERT_EQ(probe.unscaled.size(), static_cast<std::size_t>(c.steps));
        for (int i = 0; i < c.steps; ++i) {
            EXPECT_NEAR(probe.scaled[i], 0.02f * (i + 1), 1e-5f) << "step " << i;
            EXPECT_NEAR(probe.unscaled[i], c.unscaledPerStep * (i + 1), 1e-5f) << "step " << i;
        }
        // The next frame's first step, part-way into that frame.
        probe.unscaled.clear();
        StepFrames(1);
        ASSERT_FALSE(probe.unscaled.empty());
        EXPECT_NEAR(probe.unscaled.front(), c.nextFrameFirstStep, 1e-5f);
        Time::SetTimeScale(1.f);
    }
}

// Expiry compares the time elapsed with the period, not the clock with the stored expiry time: on
// the physics clock the two differ by a rounding of the sum start + period.
class PhysicsClockTimerTest : public testing_support::EngineTest {
protected:
    PhysicsClockTimerTest() : EngineTest(0.02) {}
};

TEST_F(PhysicsClockTimerTest, ExpiryIsTheElapsedTimeReachingThePeriod) {
    struct Case {
        int startStep;
        float period;
        int firstExpiredStep; // (now - start) >= period; now >= start + period would say one step sooner
    };
    const Case cases[] = {{3, 0.1f, 9}, {1, 0.5f, 27}, {5, 0.06f, 9}, {9, 0.04f, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startStep);
        TearDown();
        SetUp();
        StepPhysics(c.startStep);
        TimerFixed timer;
        timer.Start(c.period);
        while (!timer.IsExpired()) StepPhysics(1);
        EXPECT_EQ(static_cast<int>(Time::physicsStepCount()), c.firstExpiredStep);
        EXPECT_GE(timer.Elapsed(), timer.Period());
    }
}

} // namespace
