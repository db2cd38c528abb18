// Quick taps reach the pointer trackers: a press and release that both fall between two physics
// steps are seen, the press at the next step and the release at the one after, on the mouse and on
// touch, from the desktop's events and from scripted input.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "game/MouseController.h"
#include "game/TouchController.h"
#include "platform/input/Input.h"
#include "platform/input/InputFixture.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlInput.h"
#include "platform/window/EventPump.h"
#include "support/EngineFixture.h"

namespace {

using platform::Time;

// Stands in for the window: while `away`, the application is in the background.
class Background final : public platform::Subsystem {
public:
    const char* name() const override { return "background"; }
    bool Paused() const override { return away; }
    bool away = false;
};

// One back end and what a press or a release of the primary pointer is on it.
struct Device {
    const char* name;
    bool sdl;
    bool touch;
};

class QuickTapTest : public testing_support::EngineTest, public testing::WithParamInterface<Device> {
protected:
    static void SetUpTestSuite() { input_test::StartSdl(); }
    void SetUp() override {
        platform::Screen::SetSize(720, 1280);
        EngineTest::SetUp();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (GetParam().sdl) {
            auto& pump = static_cast<platform::EventPump&>(engine().AddSubsystem(std::make_unique<platform::EventPump>()));
            engine().AddSubsystem(std::make_unique<platform::SdlInput>(pump));
        } else
            scripted_ = static_cast<platform::ScriptedInput*>(&engine().AddSubsystem(std::make_unique<platform::ScriptedInput>()));
        auto& obj = scene().CreateObject("Input");
        mouse = &obj.AddComponent<MouseController>();
        touch = &obj.AddComponent<TouchController>();
        touch->Fingers.resize(2);
        mouse->OnLmbDown.AddListener([this] {
            mouseLog += 'D';
            downSteps.push_back(Time::physicsStepCount());
        });
        mouse->OnLmbUp.AddListener([this] {
            mouseLog += 'U';
            upSteps.push_back(Time::physicsStepCount());
        });
        touch->Fingers[0].OnDown.AddListener([this] { fingerLog += 'D'; });
        touch->Fingers[0].OnUp.AddListener([this] { fingerLog += 'U'; });
        touch->Fingers[1].OnDown.AddListener([this] { otherFingerLog += 'D'; });
    }
    void TearDown() override {
        EngineTest::TearDown();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void Press() {
        const glm::vec2 at{360, 640};
        if (GetParam().sdl) {
            if (GetParam().touch) input_test::PushFinger(SDL_FINGERDOWN, 5, {0.5f, 0.5f});
            else input_test::PushMouseButton(true, input_test::WindowPoint(at));
        } else if (GetParam().touch) {
            scripted_->TouchBegin(5, at);
        } else {
            scripted_->PressAt(at);
        }
    }
    void Release() {
        if (GetParam().sdl) {
            if (GetParam().touch) input_test::PushFinger(SDL_FINGERUP, 5, {0.5f, 0.5f});
            else input_test::PushMouseButton(false, input_test::WindowPoint({360, 640}));
        } else if (GetParam().touch) {
            scripted_->TouchEnd(5);
        } else {
            scripted_->Release();
        }
    }
    // The log of the tracker the device reaches: the mouse tracker always (a touch screen's primary
    // touch is the mouse button), and finger slot 0 for touches.
    void ExpectBoth(const std::string& expected, const std::string& finger0, const std::string& finger1 = "") {
        EXPECT_EQ(mouseLog, expected);
        if (GetParam().touch) {
            EXPECT_EQ(fingerLog, finger0);
            EXPECT_EQ(otherFingerLog, finger1);
        }
    }
    void ExpectBoth(const std::string& expected) { ExpectBoth(expected, expected); }

    MouseController* mouse = nullptr;
    TouchController* touch = nullptr;
    std::string mouseLog, fingerLog, otherFingerLog;
    std::vector<std::uint64_t> downSteps, upSteps;

private:
    platform::ScriptedInput* scripted_ = nullptr;
};

// Frames of 1/60 s against steps of 1/50 s: every sixth frame runs no physics step. A one-frame
// click at every phase of that cycle swings once, and is let go at a later step than it is seen.
TEST_P(QuickTapTest, EveryOneFrameTapIsSeenOnceAtEveryPhase) {
    StepFrames(3);
    constexpr int kTaps = 57;
    for (int i = 0; i < kTaps; ++i) {
        Press();
        StepFrames(1);
        Release();
        StepFrames(i % 6 + 3);
    }
    StepFrames(3);
    std::string expected;
    for (int i = 0; i < kTaps; ++i) expected += "DU";
    ExpectBoth(expected);
    ASSERT_EQ(downSteps.size(), upSteps.size());
    for (std::size_t i = 0; i < downSteps.size(); ++i) EXPECT_LT(downSteps[i], upSteps[i]) << "tap " << i;
    EXPECT_FALSE(mouse->Lmb.IsDown());
    EXPECT_FALSE(touch->Fingers[0].IsDown());
}

// Four frames per physics step: gestures that begin and end between two steps.
TEST_P(QuickTapTest, GesturesBetweenTwoStepsArriveOneStepAtATime) {
    struct Gesture {
        const char* name;
        std::function<void()> play;
        std::string seen;
        // Finger slots follow positions in the touch list: a touch that begins while the last one's
        // end is still being reported takes the next slot.
        std::string finger0 = seen, finger1 = "";
    };
    const Gesture gestures[] = {
        {"press and release in two frames between steps",
         [this] {
             Press();
             StepFrames(1);
             Release();
             StepFrames(1);
         },
         "DU"},
        {"a held press let go and pressed again between two steps",
         [this] {
             Press();
             StepFrames(8);
             Release();
             StepFrames(1);
             Press();
             StepFrames(8);
             Release();
             StepFrames(1);
         },
         "DUDU", "DU", "D"},
        {"a press held over many steps",
         [this] {
             Press();
             StepFrames(20);
             Release();
             StepFrames(1);
         },
         "DU"},
    };
    SetFrameStep(0.005);
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        mouseLog.clear();
        fingerLog.clear();
        otherFingerLog.clear();
        StepPhysics(1);
        StepFrames(1); // just after a step: the gesture ends before the next one
        g.play();
        StepPhysics(3);
        ExpectBoth(g.seen, g.finger0.empty() ? g.seen : g.finger0, g.finger1);
    }
}

// While game time stands still no physics step runs. What is pressed meanwhile must not reach
// the trackers once time runs again (a paused game's resume tap would swing the saw); a release
// of a press they saw still does, and later taps are seen as usual.
TEST_P(QuickTapTest, TapsMadeWhileGameTimeStandsStillAreDropped) {
    auto& window = static_cast<Background&>(engine().AddSubsystem(std::make_unique<Background>()));
    struct Way {
        const char* name;
        std::function<void(bool)> stand;
    };
    const Way ways[] = {
        {"time scale 0", [](bool still) { Time::SetTimeScale(still ? 0.f : 1.f); }},
        {"in the background", [&window](bool still) { window.away = still; }},
    };
    struct Gesture {
        const char* name;
        std::function<void()> before, whileStill, after;
        std::string seen;
    };
    const Gesture gestures[] = {
        {"a tap", [] {},
         [this] {
             Press();
             StepFrames(1);
             Release();
             StepFrames(2);
         },
         [] {}, ""},
        {"two taps", [] {},
         [this] {
             for (int i = 0; i < 2; ++i) {
                 Press();
                 StepFrames(1);
                 Release();
                 StepFrames(1);
             }
         },
         [] {}, ""},
        {"a press held on until time runs again", [] {},
         [this] {
             Press();
             StepFrames(3);
         },
         [this] {
             StepPhysics(4);
             Release();
             StepFrames(2);
         },
         ""},
        {"a press seen before, let go meanwhile",
         [this] {
             Press();
             StepPhysics(2);
         },
         [this] {
             Release();
             StepFrames(2);
         },
         [] {}, "DU"},
        {"a press seen before, let go and pressed again meanwhile",
         [this] {
             Press();
             StepPhysics(2);
         },
         [this] {
             Release();
             StepFrames(1);
             Press();
             StepFrames(2);
         },
         [this] {
             StepPhysics(3);
             Release();
             StepFrames(2);
         },
         "DU"},
    };
    StepFrames(3);
    for (const Way& way : ways) {
        for (const Gesture& g : gestures) {
            SCOPED_TRACE(std::string(way.name) + ": " + g.name);
            mouseLog.clear();
            fingerLog.clear();
            otherFingerLog.clear();
            g.before();
            const auto steps = Time::physicsStepCount();
            way.stand(true);
            StepFrames(1);
            g.whileStill();
            StepFrames(2);
            ASSERT_EQ(Time::physicsStepCount(), steps) << "no step while time stands still";
            way.stand(false);
            StepPhysics(3);
            g.after();
            StepPhysics(3);
            ExpectBoth(g.seen, g.seen, "");
            // Taps once time runs are seen as ever.
            Press();
            StepFrames(1);
            Release();
            StepPhysics(3);
            ExpectBoth(g.seen + "DU", g.seen + "DU", "");
            EXPECT_FALSE(mouse->Lmb.IsDown());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, QuickTapTest,
                         testing::Values(Device{"ScriptedMouse", false, false}, Device{"ScriptedTouch", false, true},
                                         Device{"DesktopMouse", true, false}, Device{"DesktopTouch", true, true}),
                         [](const testing::TestParamInfo<Device>& i) { return std::string(i.param.name); });

} // namespace
