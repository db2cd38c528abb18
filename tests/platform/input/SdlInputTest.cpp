// Real SDL events, pushed into SDL's queue, as Input reads them frame by frame.
#include "platform/input/SdlInput.h"

#include <memory>

#include "InputFixture.h"
#include "platform/core/Application.h"
#include "platform/window/EventPump.h"
#include "support/EngineFixture.h"

using namespace platform;
using namespace input_test;

namespace {

// Checks how queued SDL events turn into the state that Input reports. A test pushes events, steps
// frames so the pump can pass them on to the SdlInput back end, and then reads the static Input
// queries; a push shows no effect until a frame is stepped. Each test starts with a 720 x 1280
// screen and an emptied queue, and the pump is added first because the back end is built on a
// reference to it.
class SdlInputTest : public testing_support::EngineTest {
protected:
    static void SetUpTestSuite() { StartSdl(); }
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(720, 1280);
        // SDL's queue is shared by the whole process, so events left by startup or an earlier test
        // would otherwise turn up in this test's first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // The engine takes ownership; pump_ only borrows the object, so that tests can add
        // listeners.
        pump_ = static_cast<EventPump*>(&engine().AddSubsystem(std::make_unique<EventPump>()));
        engine().AddSubsystem(std::make_unique<SdlInput>(*pump_));
    }
    EventPump& pump() { return *pump_; }

private:
    EventPump* pump_ = nullptr;
};

TEST_F(SdlInputTest, MouseButtonsAndMotionInBottomLeftScreenPixels) {
    PushMouseButton(true, {100, 200});
    StepFrames(1);
    EXPECT_TRUE(Input::MouseButton(0));
    EXPECT_TRUE(Input::MouseButtonDown(0));
    // SDL measures y down from the top and Input up from the bottom: 1280 - 200 = 1080.
    ExpectNear(Input::MousePosition(), {100, 1080});
    // With no new event the button stays held, but the down edge lasts a single frame.
    StepFrames(1);
    EXPECT_TRUE(Input::MouseButton(0));
    EXPECT_FALSE(Input::MouseButtonDown(0));

    PushMouseMotion({150, 300});
    PushMouseButton(true, {150, 300}, SDL_BUTTON_RIGHT);
    StepFrames(1);
    ExpectNear(Input::MousePosition(), {150, 980});
    EXPECT_TRUE(Input::MouseButtonDown(1));

    // The release carries a position of its own, which moves the pointer without a motion event:
    // 1280 - 310 = 970. The right button, index 1, stays held.
    PushMouseButton(false, {160, 310});
    StepFrames(1);
    EXPECT_FALSE(Input::MouseButton(0));
    EXPECT_TRUE(Input::MouseButtonUp(0));
    EXPECT_TRUE(Input::MouseButton(1));
    ExpectNear(Input::MousePosition(), {160, 970});
    StepFrames(1);
    EXPECT_FALSE(Input::MouseButtonUp(0));
}

TEST_F(SdlInputTest, WindowPixelsMapThroughTheLetterboxedViewport) {
    // A 450 x 1000 window showing the 720 x 1280 screen in a 450 x 800 band 100 pixels down.
    Screen::SetViewport(0, 100, 450, 800, 450, 1000);
    // x is 225 / 450 * 720 = 360. For y the band's offset comes off first: (500 - 100) / 800 is
    // half the height, so 640 from either edge.
    PushMouseButton(true, {225, 500});
    StepFrames(1);
    ExpectNear(Input::MousePosition(), {360, 640});
    // Finger positions are fractions of the whole window, bars included: 0.9 * 1000 is pixel 900,
    // the lower edge of the band, so y comes out as 0.
    PushFinger(SDL_FINGERDOWN, 1, {0.5f, 0.9f});
    StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_NEAR(Input::Touches()[0].position.x, 360, 1e-3);
    EXPECT_NEAR(Input::Touches()[0].position.y, 1280 - (900.f - 100.f) / 800.f * 1280.f, 1e-3);
}

TEST_F(SdlInputTest, AClickWithinOneFrameIsHeldForThatFrameAndReleasedTheNext) {
    PushMouseButton(true, {10, 10});
    PushMouseButton(false, {10, 10});
    PushKey(true, SDLK_SPACE);
    PushKey(false, SDLK_SPACE);
    StepFrames(1);
    // Both edges were queued before this frame, yet the press shows for all of it and the release
    // waits for the next. Applied at once, the release would hide a quick click from code that
    // polls once a frame.
    EXPECT_TRUE(Input::MouseButton(0));
    EXPECT_TRUE(Input::MouseButtonDown(0));
    EXPECT_TRUE(Input::Key("space"));
    StepFrames(1);
    EXPECT_FALSE(Input::MouseButton(0));
    EXPECT_TRUE(Input::MouseButtonUp(0));
    EXPECT_FALSE(Input::Key("space"));
    StepFrames(1);
    EXPECT_FALSE(Input::MouseButtonUp(0));
}

TEST_F(SdlInputTest, FingersBecomeTouchesWithPhasesAndThePrimaryDrivesTheMouse) {
    PushFinger(SDL_FINGERDOWN, 42, {0.5f, 0.25f});
    StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Began);
    // SDL's finger 42 is reported as 0, and 43 below as 1: Input hands out small ids of its own.
    EXPECT_EQ(Input::Touches()[0].fingerId, 0);
    ExpectNear(Input::Touches()[0].position, {360, 960});
    EXPECT_TRUE(Input::MouseButtonDown(0));
    ExpectNear(Input::MousePosition(), {360, 960});

    StepFrames(1);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Stationary);

    PushFinger(SDL_FINGERMOTION, 42, {0.25f, 0.5f});
    PushFinger(SDL_FINGERDOWN, 43, {0.75f, 0.75f}); // a second finger: not the pointer
    StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Moved);
    // The finger went from (360, 960) to (0.25 * 720, 1280 - 0.5 * 1280) = (180, 640).
    ExpectNear(Input::Touches()[0].deltaPosition, {-180, -320});
    EXPECT_EQ(Input::Touches()[1].phase, TouchPhase::Began);
    EXPECT_EQ(Input::Touches()[1].fingerId, 1);
    ExpectNear(Input::MousePosition(), {180, 640});

    PushFinger(SDL_FINGERUP, 42, {0.25f, 0.5f});
    StepFrames(1);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(Input::Touches()[1].phase, TouchPhase::Stationary);
    EXPECT_TRUE(Input::MouseButtonUp(0));
    // An ended touch stays listed for the frame that reports it and is dropped in the next. The
    // survivor moves to index 0 but keeps fingerId 1, so an index does not identify a finger.
    StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::Touches()[0].fingerId, 1);
    EXPECT_FALSE(Input::MouseButton(0)); // the second finger never becomes the pointer

    PushFinger(SDL_FINGERUP, 43, {0.75f, 0.75f});
    // The first frame reports the end, the second drops the touch.
    StepFrames(2);
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(SdlInputTest, EventsSdlMakesUpFromTheOtherDeviceAreSkipped) {
    // SDL can mirror touches as mouse events and the reverse, marking them with these ids.
    // Accepting them would count one press twice.
    PushMouseButton(true, {10, 10}, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    PushFinger(SDL_FINGERDOWN, 1, {0.1f, 0.1f}, SDL_MOUSE_TOUCHID);
    StepFrames(1);
    EXPECT_FALSE(Input::MouseButton(0));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(SdlInputTest, KeysByLowerCaseNameAndTheBackKeyReadsEscape) {
    struct Case {
        SDL_Keycode sym;
        const char* name;
    };
    for (const Case& k : {Case{SDLK_ESCAPE, "escape"}, Case{SDLK_AC_BACK, "escape"}, Case{SDLK_SPACE, "space"}, Case{SDLK_a, "a"},
                          Case{SDLK_F11, "f11"}, Case{SDLK_LSHIFT, "left shift"}}) {
        PushKey(true, k.sym);
        StepFrames(1);
        EXPECT_TRUE(Input::Key(k.name)) << k.name;
        EXPECT_TRUE(Input::KeyDown(k.name)) << k.name;
        // An auto-repeat leaves the key held but is not a new press, so KeyDown must stay false.
        PushKey(true, k.sym, /*repeat=*/true);
        StepFrames(1);
        EXPECT_TRUE(Input::Key(k.name)) << k.name;
        EXPECT_FALSE(Input::KeyDown(k.name)) << k.name;
        PushKey(false, k.sym);
        StepFrames(1);
        EXPECT_FALSE(Input::Key(k.name)) << k.name;
    }
}

TEST_F(SdlInputTest, QuitAsksTheApplicationToQuit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(Application::IsQuitting());
    StepFrames(1);
    EXPECT_TRUE(Application::IsQuitting());
}

TEST_F(SdlInputTest, RawListenersSeeEveryEventInOrderAndMayRemoveThemselves) {
    // The event pump hands every event to its listeners, input or not, after the input back end.
    std::vector<Uint32> seen, once;
    struct Recorder final : EventPump::Listener {
        std::vector<Uint32>& into;
        EventPump* leaveAfterOne = nullptr;
        explicit Recorder(std::vector<Uint32>& v) : into(v) {}
        void OnEvent(const SDL_Event& e) override {
            into.push_back(e.type);
            // This changes the listener list while an event is being handed out; the other
            // listener must still get every later event.
            if (leaveAfterOne) leaveAfterOne->RemoveListener(*this);
        }
    } all(seen), first(once);
    first.leaveAfterOne = &pump();
    pump().AddListener(all);
    pump().AddListener(first);
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_RESIZED;
    w.window.data1 = 500;
    SDL_PushEvent(&w);
    PushKey(true, SDLK_F11);
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    StepFrames(1);
    EXPECT_EQ(seen, (std::vector<Uint32>{SDL_WINDOWEVENT, SDL_KEYDOWN, SDL_USEREVENT}));
    EXPECT_EQ(once, std::vector<Uint32>{SDL_WINDOWEVENT});
    EXPECT_TRUE(Input::Key("f11"));
}

TEST_F(SdlInputTest, LosingFocusCancelsTouchesAndLetsGoOfEverything) {
    PushFinger(SDL_FINGERDOWN, 5, {0.5f, 0.5f});
    PushMouseButton(true, {1, 1}, SDL_BUTTON_RIGHT);
    PushKey(true, SDLK_ESCAPE);
    // The second frame uses up the down edges, so everything is plainly held when focus goes.
    StepFrames(2);
    SDL_Event f{};
    f.type = SDL_WINDOWEVENT;
    f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&f);
    StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Canceled);
    // No release was pushed. Button 0 was held by the finger and button 1 by the mouse, and losing
    // focus ends both.
    EXPECT_TRUE(Input::MouseButtonUp(0));
    EXPECT_TRUE(Input::MouseButtonUp(1));
    EXPECT_FALSE(Input::Key("escape"));
    StepFrames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
}

} // namespace
