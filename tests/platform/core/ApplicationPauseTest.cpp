// The loop tells behaviours when the application goes to the background and comes back, draws once
// as it leaves, and lets no game time pass while it is away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Time.h"
#include "platform/loop/Subsystem.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// Stands in for a window (or a page) that the player switches away from.
class Background final : public Subsystem {
public:
    const char* name() const override { return "background"; }
    bool Paused() const override { return away; }
    bool Covered() const override { return covered; }
    void Render(Scene&) override { log->push_back(std::string("render") + (away ? " away" : "")); }
    bool SeenWhilePaused() const override { return away && seen; }
    bool away = false;
    bool covered = false; // a card over the game, which goes on under it
    bool seen = false; // away, but still on the screen (focus lost)
    std::vector<std::string>* log = nullptr;
};

class PauseListener : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnApplicationPause(bool paused) override {
        log->push_back(paused ? "pause" : "resume");
        // What a game does when told: put something up, which the loop still draws.
        if (paused) scene().CreateObject("Panel");
    }
    void OnUpdate() override { log->push_back("update"); }
};

class ApplicationPauseTest : public testing_support::EngineTest {
protected:
    // A background stand-in and a listener, both writing into `log`; the background is returned.
    Background& Watched(std::vector<std::string>& log) {
        auto& bg = static_cast<Background&>(engine().AddSubsystem(std::make_unique<Background>()));
        bg.log = &log;
        scene().CreateObject("L").AddComponent<PauseListener>().log = &log;
        return bg;
    }
};

TEST_F(ApplicationPauseTest, BehavioursHearEachChangeOnceAndTheLoopDrawsOnceAsItLeaves) {
    std::vector<std::string> log;
    Background& bg = Watched(log);
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "render"}));

    log.clear();
    bg.away = true;
    const double time = Time::timeD(), unscaled = Time::unscaledTimeD();
    const auto frames = Time::frameCount();
    StepFrames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "render away"})) << "told once, drawn once, nothing else runs";
    EXPECT_NE(scene().Find("/Panel"), nullptr);
    EXPECT_EQ(Time::timeD(), time);
    EXPECT_EQ(Time::unscaledTimeD(), unscaled);
    EXPECT_EQ(Time::frameCount(), frames);

    log.clear();
    bg.away = false;
    StepFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"resume", "update", "render", "update", "render"}));
    EXPECT_NEAR(Time::timeD(), time + 2.0 / 60.0, 1e-9) << "the time away does not count";

    // A second trip away is told again.
    log.clear();
    bg.away = true;
    StepFrames(1);
    bg.away = false;
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "render away", "resume", "update", "render"}));
}

// Covered (a phone held sideways under the page's card), the game hears a pause as it does going
// to the background, but its frames and time go on: what it put up is drawn under the card.
TEST_F(ApplicationPauseTest, ACoveredGameHearsAPauseAndGoesOnDrawing) {
    std::vector<std::string> log;
    Background& bg = Watched(log);
    StepFrames(1);
    log.clear();
    bg.covered = true;
    const double time = Time::timeD();
    StepFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "update", "render", "update", "render"}));
    EXPECT_NEAR(Time::timeD(), time + 2.0 / 60.0, 1e-9);
    // Hidden while covered, and back: told each time; uncovered at last: told once more.
    log.clear();
    bg.away = true;
    StepFrames(1);
    bg.away = false;
    StepFrames(1);
    bg.covered = false;
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "render away", "resume", "update", "render", "resume", "update", "render"}));
}

// Away but still on the screen (a window that only lost focus, perhaps hidden and shown again):
// the loop goes on drawing the paused game at every wake, with no game time and no phases; one
// nobody can see is drawn once as it leaves, then rests.
TEST_F(ApplicationPauseTest, AGameStillSeenWhilePausedIsDrawnAtEveryWake) {
    struct Case {
        const char* name;
        bool seen;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"out of sight", false, {"pause", "render away"}},
        {"still seen", true, {"pause", "render away", "render away", "render away", "render away"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        Background& bg = Watched(log);
        bg.seen = c.seen;
        StepFrames(1);
        log.clear();
        bg.away = true;
        const double time = Time::timeD();
        const auto frames = Time::frameCount();
        StepFrames(4);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(Time::timeD(), time);
        EXPECT_EQ(Time::frameCount(), frames);
        bg.away = false;
        StepFrames(1);
        EngineTest::TearDown();
        EngineTest::SetUp();
    }
}

// A clock the test moves by hand, as real time moves: on its own between frames, and on while the
// loop sleeps in the background.
class HandClock final : public Clock {
public:
    double Now() override { return now; }
    double now = 0;
};

// Stands in for a window that sleeps on its events while away: real time goes on meanwhile.
class SleepingBackground final : public Subsystem {
public:
    const char* name() const override { return "sleeping background"; }
    bool Paused() const override { return away; }
    void WaitWhilePaused() override { clock->now += 2.0; }
    bool away = false;
    HandClock* clock = nullptr;
};

// The first frame back moves game time by a frame at most, not by the time spent away (which the
// cap on a long frame would still make a third of a second): nothing on the menu skips ahead.
TEST_F(ApplicationPauseTest, TheFirstFrameBackDoesNotCountTheTimeAway) {
    // An engine of the test's own, on the hand clock, in the fixture's place.
    EngineTest::TearDown();
    {
        auto clock = std::make_unique<HandClock>();
        HandClock& hand = *clock;
        Engine engine(std::move(clock));
        auto& bg = static_cast<SleepingBackground&>(engine.AddSubsystem(std::make_unique<SleepingBackground>()));
        bg.clock = &hand;
        const auto frame = [&] {
            hand.now += 1.0 / 60.0;
            engine.Frame();
        };
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60.0, 1e-6);

        bg.away = true;
        for (int i = 0; i < 5; ++i) frame(); // ten seconds and more asleep
        const double time = Time::timeD(), unscaled = Time::unscaledTimeD();
        bg.away = false;
        frame();
        EXPECT_LE(Time::timeD() - time, 1.0 / 60.0 + 1e-9) << "the first frame back jumped by the time away";
        EXPECT_LE(Time::unscaledTimeD() - unscaled, 1.0 / 60.0 + 1e-9);
        frame();
        EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60.0, 1e-6) << "and then time runs as before";
    }
    EngineTest::SetUp();
}

} // namespace
