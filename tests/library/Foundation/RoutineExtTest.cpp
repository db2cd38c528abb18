// Routines built by RoutineExt and started by BehaviourExt; chains run on the routine host.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "library/Extensions/BehaviourExt.h"
#include "library/Extensions/RoutineExt.h"
#include "library/RoutineHost.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Time.h"
#include "support/AllocationCounter.h"
#include "support/EngineFixture.h"

using namespace platform;
using PlenkLibrary::RoutineHost;
using PlenkLibrary::Extensions::BehaviourExt;
using PlenkLibrary::Extensions::RoutineExt;

namespace {

class Host : public Behaviour {};

class RoutineExtTest : public testing_support::EngineTest {
protected:
    RoutineExtTest() : EngineTest(0.125) {} // exact in binary
    void SetUp() override {
        EngineTest::SetUp();
        host = &scene().CreateObject("Host").AddComponent<Host>();
        StepFrames(1);
    }
    void TearDown() override {
        RoutineHost::SetProvider({});
        EngineTest::TearDown();
    }
    // Records the frame in which it runs.
    RoutineExt::Action Mark(std::vector<std::uint64_t>& frames) {
        return [&frames] { frames.push_back(Time::frameCount()); };
    }

    Host* host = nullptr;
};

TEST_F(RoutineExtTest, CreatingARoutineRunsNothing) {
    int runs = 0;
    Routine r = RoutineExt::Do([&] { ++runs; });
    StepFrames(2);
    EXPECT_EQ(runs, 0);
    host->StartRoutine(std::move(r));
    EXPECT_EQ(runs, 1) << "the first step runs inside the start call";
}

TEST_F(RoutineExtTest, DoRunsAtOnceAndFinishesOneFrameLater) {
    int runs = 0;
    RoutineHandle h = host->StartRoutine(RoutineExt::Do([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(h.IsRunning());
    StepFrames(1);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(runs, 1);
}

TEST_F(RoutineExtTest, DelayedDoWaitsScaledSeconds) {
    int runs = 0;
    host->StartRoutine(RoutineExt::Do([&] { ++runs; }, 0.5f));
    EXPECT_EQ(runs, 0);
    StepFrames(3); // 0.375 s later
    EXPECT_EQ(runs, 0);
    StepFrames(1); // 0.5 s later
    EXPECT_EQ(runs, 1);
}

TEST_F(RoutineExtTest, EmptyChainFinishesInsideTheStartCall) {
    RoutineHandle h = BehaviourExt::ChainRoutines(*host);
    EXPECT_FALSE(h.IsRunning());
    h = BehaviourExt::ChainRoutines(*host, std::vector<Routine>{});
    EXPECT_FALSE(h.IsRunning());
}

// A dying saw chains two actions: chaining routines handed over one by one, starting and running
// them, touches the heap only for the actions' own captures (none here), the first chain of three
// too, once the routine host exists and the scheduler has run a routine.
TEST_F(RoutineExtTest, AChainOfFreshRoutinesAllocatesNothing) {
    int runs = 0;
    auto count = [&runs] { ++runs; };
    BehaviourExt::ChainRoutines(*host, RoutineExt::Do(count));
    StepFrames(2);
    testing_support::g_allocations = 0;
    testing_support::g_counting = true;
    for (int i = 0; i < 3; ++i) {
        BehaviourExt::ChainRoutines(*host, RoutineExt::Do(count), RoutineExt::Do(count), RoutineExt::Do(count));
        StepFrames(4);
    }
    testing_support::g_counting = false;
    EXPECT_EQ(runs, 10);
    EXPECT_EQ(testing_support::g_allocations, 0);
}

TEST_F(RoutineExtTest, SecondDoOfAChainRunsExactlyOneFrameAfterTheFirst) {
    std::vector<std::uint64_t> a, b;
    const std::uint64_t frame = Time::frameCount();
    RoutineHandle h = BehaviourExt::ChainRoutines(*host, RoutineExt::Do(Mark(a)), RoutineExt::Do(Mark(b)));
    EXPECT_EQ(a, std::vector<std::uint64_t>{frame});
    EXPECT_TRUE(b.empty());
    StepFrames(1);
    EXPECT_EQ(b, std::vector<std::uint64_t>{frame + 1});
    EXPECT_TRUE(h.IsRunning());
    StepFrames(1);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(a.size() + b.size(), 2u);
}

TEST_F(RoutineExtTest, ChainedRoutinesRunOnTheInstalledHost) {
    Host& game = scene().CreateObject("Game").AddComponent<Host>();
    RoutineHost::SetProvider([&game]() -> Behaviour& { return game; });
    std::vector<std::uint64_t> done;
    RoutineHandle chain = BehaviourExt::ChainRoutines(*host, RoutineExt::WaitForSeconds(10.f), RoutineExt::Do(Mark(done)));
    EXPECT_TRUE(chain.IsRunning());
    // The wait runs on the installed host, not on the chain's starter: deactivating the host ends
    // it, and the chain goes on at once with the next routine, which an inactive host does not run.
    game.gameObject().SetActive(false);
    EXPECT_FALSE(chain.IsRunning());
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(scene().Find("/RoutineHost"), nullptr) << "no library host while one is installed";
}

TEST_F(RoutineExtTest, WithoutAProviderTheLibraryMakesItsOwnHost) {
    std::vector<std::uint64_t> done;
    BehaviourExt::ChainRoutines(*host, RoutineExt::Do(Mark(done)));
    SceneObject* own = scene().Find("/RoutineHost");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(&RoutineHost::Get(), &RoutineHost::Default());
    EXPECT_EQ(&RoutineHost::Default().gameObject(), own);
    EXPECT_EQ(done.size(), 1u);
    BehaviourExt::ChainRoutines(*host, RoutineExt::Do(Mark(done)));
    EXPECT_EQ(scene().objectCount(), 2u) << "one host, made once";
}

TEST_F(RoutineExtTest, DeactivatingTheChainsHostDropsTheRestOfTheChain) {
    int restarts = 0;
    BehaviourExt::ChainRoutines(*host, RoutineExt::WaitForSeconds(0.3f), RoutineExt::Do([&] { ++restarts; }));
    StepFrames(1);
    host->gameObject().SetActive(false);
    StepFrames(10);
    EXPECT_EQ(restarts, 0);

    host->gameObject().SetActive(true);
    BehaviourExt::ChainRoutines(*host, RoutineExt::WaitForSeconds(0.3f), RoutineExt::Do([&] { ++restarts; }));
    StepFrames(10);
    EXPECT_EQ(restarts, 1);
}

TEST_F(RoutineExtTest, WaitsResumeOnWhatTheyWaitFor) {
    bool open = false;
    RoutineHandle whileClosed = BehaviourExt::WaitWhile(*host, [&] { return !open; });
    RoutineHandle untilOpen = BehaviourExt::WaitUntil(*host, [&] { return open; });
    RoutineHandle endOfFrame = BehaviourExt::WaitForEndOfFrame(*host);
    RoutineHandle physics = BehaviourExt::WaitForEndOfPhysicsStep(*host);
    RoutineHandle realtime = BehaviourExt::WaitForSecondsRealtime(*host, 0.35f);
    RoutineHandle scaled = BehaviourExt::WaitForSeconds(*host, 0.35f);
    StepFrames(1);
    EXPECT_FALSE(endOfFrame.IsRunning());
    EXPECT_FALSE(physics.IsRunning()) << "a 0.125 s frame runs physics steps";
    EXPECT_TRUE(whileClosed.IsRunning());
    EXPECT_TRUE(untilOpen.IsRunning());
    open = true;
    StepFrames(1);
    EXPECT_FALSE(whileClosed.IsRunning());
    EXPECT_FALSE(untilOpen.IsRunning());

    EXPECT_TRUE(realtime.IsRunning());
    Time::SetTimeScale(0.f); // scaled time stands still, real time goes on
    StepFrames(3);
    EXPECT_FALSE(realtime.IsRunning());
    EXPECT_TRUE(scaled.IsRunning());
    Time::SetTimeScale(1.f);
    StepFrames(3);
    EXPECT_FALSE(scaled.IsRunning());
}

TEST_F(RoutineExtTest, MissingArgumentsAreRefusedWhenTheRoutineIsMade) {
    EXPECT_THROW(RoutineExt::Do(nullptr), std::invalid_argument);
    EXPECT_THROW(RoutineExt::Do(nullptr, 1.f), std::invalid_argument);
    EXPECT_THROW(RoutineExt::WaitWhile(nullptr), std::invalid_argument);
    EXPECT_THROW(RoutineExt::WaitUntil(nullptr), std::invalid_argument);
    std::vector<Routine> used;
    used.push_back(RoutineExt::WaitForSeconds(1.f));
    host->StartRoutine(std::move(used[0]));
    EXPECT_THROW(RoutineExt::Chain(std::move(used)), std::invalid_argument);
}

// A delayed Do always waits, however short the delay: the action runs in a later frame, never
// inside the call that starts it.
TEST_F(RoutineExtTest, DelayedDoNeverRunsInsideTheStartCall) {
    for (const float delay : {0.f, -1.f, 0.0625f}) {
        SCOPED_TRACE(delay);
        std::vector<std::uint64_t> frames;
        const std::uint64_t started = Time::frameCount();
        host->StartRoutine(RoutineExt::Do(Mark(frames), delay));
        EXPECT_TRUE(frames.empty());
        StepFrames(1);
        EXPECT_EQ(frames, std::vector<std::uint64_t>{started + 1});
    }
}

} // namespace
