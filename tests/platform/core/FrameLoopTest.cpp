// The frame loop's clocks and the order of a physics step: a long frame counts at most a third of
// a second, physics steps follow scaled time, and the engine's facilities step after the
// behaviours' physics hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/loop/Subsystem.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

class FrameLoopTest : public testing_support::EngineTest {
protected:
    FrameLoopTest() : EngineTest(0.02) {}
    void TearDown() override {
        Time::SetTimeScale(1.f);
        EngineTest::TearDown();
    }
};

TEST_F(FrameLoopTest, AFrameCountsAtMostAThirdOfASecond) {
    struct Case {
        double frame; // real seconds between two frames
        double counted; // what the clocks advance by
    };
    for (const Case& c : {Case{0.25, 0.25}, Case{1.0 / 3.0, 1.0 / 3.0}, Case{0.5, 1.0 / 3.0}, Case{10.0, 1.0 / 3.0}}) {
        SCOPED_TRACE(c.frame);
        TearDown();
        SetUp();
        SetFrameStep(c.frame);
        const auto stepsBefore = Time::physicsStepCount();
        StepFrames(3);
        EXPECT_NEAR(Time::unscaledTimeD(), 3 * c.counted, 1e-9);
        EXPECT_NEAR(Time::timeD(), 3 * c.counted, 1e-9);
        EXPECT_NEAR(Time::unscaledDeltaTime(), c.counted, 1e-6);
        EXPECT_NEAR(Time::realtimeD(), 3 * c.frame, 1e-9) << "real time itself is not capped";
        EXPECT_EQ(Time::physicsStepCount() - stepsBefore, static_cast<std::uint64_t>(3 * c.counted / 0.02 + 1e-6));
    }
}

TEST_F(FrameLoopTest, PhysicsStepsFollowScaledTime) {
    struct Case {
        float scale;
        std::uint64_t steps; // in 100 frames of 0.02 s
    };
    for (const Case& c : {Case{1.f, 100}, Case{0.5f, 50}, Case{0.25f, 25}, Case{0.f, 0}, Case{2.f, 200}}) {
        SCOPED_TRACE(c.scale);
        TearDown();
        SetUp();
        Time::SetTimeScale(c.scale);
        StepFrames(100);
        EXPECT_EQ(Time::physicsStepCount(), c.steps);
        EXPECT_NEAR(Time::physicsTime(), 0.02 * static_cast<double>(c.steps), 1e-5);
        EXPECT_LE(Time::physicsTime(), Time::time() + 1e-6f) << "physics never runs ahead of scaled time";
        Time::SetTimeScale(1.f);
    }
}

// The engine's facilities (the physics world among them) step after every behaviour's physics hook
// and the routines that wait for a physics step.
TEST_F(FrameLoopTest, FacilitiesStepAfterTheBehavioursPhysicsHooks) {
    struct Log {
        std::string entries;
    };
    struct Facility : Subsystem {
        Log* log = nullptr;
        const char* name() const override { return "probe"; }
        void PhysicsStep(Scene&) override { log->entries += 'W'; }
    };
    struct Hook : Behaviour {
        Log* log = nullptr;
        void OnPhysicsStep() override { log->entries += 'P'; }
    };
    Log log;
    auto facility = std::make_unique<Facility>();
    facility->log = &log;
    engine().AddSubsystem(std::move(facility));
    scene().CreateObject("Hook").AddComponent<Hook>().log = &log;
    SetFrameStep(0.06); // three steps a frame
    StepFrames(2);
    EXPECT_EQ(log.entries, "PWPWPWPWPWPW");
}

} // namespace
