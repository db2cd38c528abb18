// Routines: first step inside Start, every wait, and stopping with the host.
#include <gtest/gtest.h>

#include "platform/core/Behaviour.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {
// Steps the engine frame by frame and compares what coroutines wrote into the test's locals with
// the frame, time or event where each wait should end. Starting a routine runs its body up to the
// first wait at once, so a ticker's count is one ahead of the frames stepped since. The later
// tests stop, deactivate or destroy the host and read the handle straight away, before another
// frame, to show that the stop is immediate. Bodies write through references and pointers, so the
// locals must outlive the routines.
class Host : public Behaviour {};

// Frames last 0.02 s, and the expected times below are worked out from that: 30 frames make 0.6 s,
// for example.
class RoutineTest : public testing_support::EngineTest {
protected:
    RoutineTest() : EngineTest(0.02) {} // one physics step per frame
    Host& MakeHost(const char* name = "Host") { return scene().CreateObject(name).AddComponent<Host>(); }
};

// The coroutine keeps the reference, not a copy of the vector, so the caller's vector has to live
// until the last step has run.
Routine Steps(std::vector<std::uint64_t>& frames) {
    frames.push_back(Time::frameCount());
    co_await NextFrame{};
    frames.push_back(Time::frameCount());
    co_await NextFrame{};
    frames.push_back(Time::frameCount());
}

// Writes the time only after the wait ends, so a caller that presets a negative value can tell
// "still waiting" from "done".
Routine AfterSeconds(float s, double& at) {
    co_await WaitForSeconds{s};
    at = Time::timeD();
}
Routine AfterRealtime(float s, double& at) {
    co_await WaitForSecondsRealtime{s};
    at = Time::unscaledTimeD();
}
} // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOncePerFrame) {
    auto& h = MakeHost();
    std::vector<std::uint64_t> frames;
    StepFrames(1);
    const auto start = Time::frameCount();
    RoutineHandle handle = h.StartRoutine(Steps(frames));
    // No frame was stepped since start was read, so this entry can only come from inside
    // StartRoutine.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{start}));
    EXPECT_TRUE(handle.IsRunning());
    StepFrames(2);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{start, start + 1, start + 2}));
    // The second frame resumes the body after its last wait; it then falls off its end, which
    // finishes the routine without a further frame.
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, SecondsFollowScaledTimeAndRealtimeDoesNot) {
    auto& h = MakeHost();
    Time::SetTimeScale(0.5f);
    double scaledAt = -1, realAt = -1;
    h.StartRoutine(AfterSeconds(0.5f, scaledAt));
    h.StartRoutine(AfterRealtime(0.5f, realAt));
    StepFrames(30); // 0.6 s real, 0.3 s scaled
    EXPECT_LT(scaledAt, 0);
    EXPECT_GE(realAt, 0.5);
    // The wait may end up to one frame late: 0.02 s of real time, plus 0.001 for rounding.
    EXPECT_LT(realAt, 0.5 + 0.021);
    StepFrames(25); // 1.1 s real, 0.55 s scaled
    EXPECT_GE(scaledAt, 0.5);
    // At half speed a frame adds only 0.01 s of scaled time, hence the tighter margin of 0.011.
    EXPECT_LT(scaledAt, 0.5 + 0.011);
    // The scale is set through a static call, not on this fixture, so it is put back to 1. Only
    // EXPECT checks stand above, so a failed one still reaches this line.
    Time::SetTimeScale(1.f);
}

TEST_F(RoutineTest, RoutineStopsWhenHostIsDeactivatedOrDestroyed) {
    int ticksA = 0, ticksB = 0;
    // It captures nothing and takes its counter as a parameter, so the coroutine frame refers to
    // the test's counter and not to the lambda object.
    auto ticker = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    auto& a = MakeHost("A");
    auto& b = MakeHost("B");
    RoutineHandle ha = a.StartRoutine(ticker(ticksA));
    RoutineHandle hb = b.StartRoutine(ticker(ticksB));
    StepFrames(2);
    // One tick inside StartRoutine and one for each of the two frames.
    EXPECT_EQ(ticksA, 3);
    a.gameObject().SetActive(false);
    scene().Destroy(b.gameObject());
    // Read before any frame is stepped: both ways of stopping must take effect within the call
    // itself.
    EXPECT_FALSE(ha.IsRunning());
    EXPECT_FALSE(hb.IsRunning());
    StepFrames(3);
    EXPECT_EQ(ticksA, 3);
    EXPECT_EQ(ticksB, 3);
    a.gameObject().SetActive(true); // a stopped routine does not come back
    StepFrames(1);
    EXPECT_EQ(ticksA, 3);
    EXPECT_EQ(scene().routines().runningCount(), 0u);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesInTheFrameItFinishes) {
    auto& h = MakeHost();
    std::uint64_t childDone = 0, parentResumed = 0;
    // Captures belong to the lambda object, not to the coroutine frame, so child and parent are
    // named locals that stay alive while their routines run.
    auto child = [&]() -> Routine {
        co_await NextFrame{};
        co_await NextFrame{};
        childDone = Time::frameCount();
    };
    auto parent = [&]() -> Routine {
        RoutineHandle c = h.StartRoutine(child());
        co_await c;
        parentResumed = Time::frameCount();
    };
    h.StartRoutine(parent());
    // The child needs two frames; the third is spare, so a parent resumed one frame late would
    // record a different number and not just stay at 0.
    StepFrames(3);
    // Without this check the next one would also pass if neither routine had got to its end, as
    // both would be 0.
    EXPECT_NE(childDone, 0u);
    EXPECT_EQ(parentResumed, childDone);
}

TEST_F(RoutineTest, EndOfFramePhysicsStepAndPredicates) {
    auto& h = MakeHost();
    std::vector<std::string> log;
    struct Probe : Behaviour {
        std::vector<std::string>* log;
        void OnPhysicsStep() override { log->push_back("physics"); }
        void OnLateUpdate() override { log->push_back("late"); }
    };
    auto& p = h.gameObject().AddComponent<Probe>();
    // The hooks write through this pointer, so it must be set before the first frame runs them.
    p.log = &log;
    StepFrames(1);
    log.clear();
    bool flag = false;
    auto r = [&]() -> Routine {
        co_await WaitForEndOfFrame{};
        log.push_back("end-of-frame");
        co_await WaitForPhysicsStep{};
        log.push_back("after-physics");
        co_await WaitUntil{[&] { return flag; }};
        log.push_back("until");
        co_await WaitWhile{[&] { return flag; }};
        log.push_back("while");
    };
    h.StartRoutine(r());
    StepFrames(1);
    // The routine started before the frame, yet its entry comes last: the end-of-frame wait
    // resumes after the late updates.
    EXPECT_EQ(log, (std::vector<std::string>{"physics", "late", "end-of-frame"}));
    log.clear();
    StepFrames(1);
    // The physics wait was begun at the end of the previous frame, so it is met by this frame's
    // step, after OnPhysicsStep and before OnLateUpdate.
    EXPECT_EQ(log, (std::vector<std::string>{"physics", "after-physics", "late"}));
    log.clear();
    StepFrames(2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "until"), 0);
    flag = true;
    // The flag is true now, which ends WaitUntil but holds the WaitWhile that follows, so the
    // routine needs the flag cleared to go on.
    StepFrames(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "until"), 1);
    flag = false;
    StepFrames(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "while"), 1);
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnHost) {
    auto& h = MakeHost();
    bool after = false;
    auto r = [&]() -> Routine {
        co_await NextFrame{};
        scene().Destroy(h.gameObject());
        after = true; // the step runs to its next wait; the routine then ends
        co_await NextFrame{};
        ADD_FAILURE() << "resumed after its host was destroyed";
    };
    RoutineHandle handle = h.StartRoutine(r());
    // The first frame destroys the host; the other two would expose a routine that was still
    // scheduled.
    StepFrames(3);
    EXPECT_TRUE(after);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, ExceptionsInARoutineReachTheLoop) {
    auto& h = MakeHost();
    auto r = []() -> Routine {
        // The wait moves the throw out of StartRoutine and into a frame, so it has to come out of
        // StepFrames.
        co_await NextFrame{};
        throw std::out_of_range("index out of range");
    };
    h.StartRoutine(r());
    EXPECT_THROW(StepFrames(1), std::out_of_range);
}

TEST_F(RoutineTest, StoppingAHostSparesARoutineAWaiterStartsMeanwhile) {
    auto& host = MakeHost("Host");
    auto& other = MakeHost("Other");
    bool fresh = false;
    RoutineHandle started;
    auto endless = []() -> Routine {
        for (;;) co_await NextFrame{};
    };
    RoutineHandle victim = host.StartRoutine(endless());
    auto later = [&]() -> Routine {
        co_await NextFrame{};
        fresh = true;
    };
    // It runs on the other host, so stopping the first host does not stop it; the end of victim
    // wakes it instead.
    auto waiter = [&]() -> Routine {
        co_await victim;
        started = host.StartRoutine(later());
    };
    other.StartRoutine(waiter());
    host.StopAllRoutines();
    EXPECT_FALSE(victim.IsRunning());
    // No frame has passed, so the waiter was woken and started the new routine during
    // StopAllRoutines itself, and that stop must not sweep up the newcomer.
    EXPECT_TRUE(started.IsRunning());
    StepFrames(1);
    EXPECT_TRUE(fresh);
}

namespace {
Routine Ticker(int& n) {
    for (;;) {
        ++n;
        co_await NextFrame{};
    }
}

// A host that tries to keep a routine of its own going while it is being destroyed.
class StubbornHost : public Behaviour {
public:
    // Both pointers lead to the test's locals and must be set before the host is destroyed, since
    // OnDestroy dereferences them.
    int* ticks = nullptr;
    RoutineHandle* started = nullptr;
    void OnDestroy() override { *started = StartRoutine(Ticker(*ticks)); }
};
} // namespace

// Whatever starts it, a routine on a host being destroyed never runs past the destruction: the
// host's memory is released at the end of the frame, so a routine that lived on would run on freed
// memory.
TEST_F(RoutineTest, NoRoutineOutlivesItsHost) {
    enum class Starter { OnDestroy, WaiterWokenByTheStop };
    enum class Destroyed { Component, Object };
    struct Case {
        const char* name;
        Starter starter;
        Destroyed destroyed;
    };
    const Case cases[] = {
        {"OnDestroy starts one on itself, component destroyed", Starter::OnDestroy, Destroyed::Component},
        {"OnDestroy starts one on itself, object destroyed", Starter::OnDestroy, Destroyed::Object},
        {"a waiter woken by the stop starts one, component destroyed", Starter::WaiterWokenByTheStop, Destroyed::Component},
        {"a waiter woken by the stop starts one, object destroyed", Starter::WaiterWokenByTheStop, Destroyed::Object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ticks = 0;
        RoutineHandle started;
        auto& obj = scene().CreateObject("Dying");
        auto& other = MakeHost("Other");
        Behaviour* host = nullptr;
        if (c.starter == Starter::OnDestroy) {
            auto& h = obj.AddComponent<StubbornHost>();
            h.ticks = &ticks;
            h.started = &started;
            host = &h;
        } else {
            host = &obj.AddComponent<Host>();
            RoutineHandle victim = host->StartRoutine([]() -> Routine {
                for (;;) co_await NextFrame{};
            }());
            // The lambda object is gone at the end of this statement while the coroutine lives on,
            // so everything it needs is passed as a parameter, which the coroutine frame keeps. A
            // capture would dangle after the first wait.
            other.StartRoutine([](RoutineHandle v, Behaviour* h, int* n, RoutineHandle* out) -> Routine {
                co_await v;
                *out = h->StartRoutine(Ticker(*n));
            }(victim, host, &ticks, &started));
        }
        StepFrames(1);
        if (c.destroyed == Destroyed::Component) scene().Destroy(*host);
        else scene().Destroy(obj);
        EXPECT_FALSE(started.IsRunning());
        // Taken after the destruction, so a first step run while the host was dying is allowed;
        // only later ticks fail the test.
        const int ticksAtDestruction = ticks;
        StepFrames(3); // the host's memory is released at the end of the first of these frames
        EXPECT_EQ(ticks, ticksAtDestruction);
        // The waiter's host goes too, so the count below covers this case alone and the next one
        // starts with no routines left over.
        scene().Destroy(other.gameObject());
        StepFrames(1);
        EXPECT_EQ(scene().routines().runningCount(), 0u);
    }
}

// Switching a component off leaves its routines running; only deactivating its object or
// destroying it stops them.
TEST_F(RoutineTest, DisablingTheHostLeavesItsRoutinesRunning) {
    int ticks = 0;
    auto& h = MakeHost();
    RoutineHandle handle = h.StartRoutine(Ticker(ticks));
    h.SetEnabled(false);
    StepFrames(3);
    EXPECT_TRUE(handle.IsRunning());
    // One tick at the start and one for each of the three frames spent disabled.
    EXPECT_EQ(ticks, 4);
    h.SetEnabled(true);
    StepFrames(1);
    EXPECT_EQ(ticks, 5);
    h.gameObject().SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
}
