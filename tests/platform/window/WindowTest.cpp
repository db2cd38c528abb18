// The window on SDL's dummy video driver: the screen's size, pausing in the background, focus
// listeners, F11.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/core/Time.h"
#include "platform/window/EventPump.h"
#include "platform/window/Screen.h"
#include "platform/window/Window.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

class DesktopWindowTest : public testing_support::EngineTest {
protected:
    // Runs once before the suite's tests, so the driver is chosen before any of them opens a
    // window. The last argument replaces a value already set in the environment.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    Window& AddWindow(WindowOptions options = {}) {
        // SDL's event queue belongs to the process, so events left by an earlier test would
        // otherwise reach this window.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // The pump comes first because the window is created with a reference to it.
        pump_ = static_cast<EventPump*>(&engine().AddSubsystem(std::make_unique<EventPump>()));
        return static_cast<Window&>(engine().AddSubsystem(Window::Create(options, *pump_)));
    }
    static void PushWindowEvent(SDL_Window* w, Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(w);
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    EventPump* pump_ = nullptr;
};

TEST_F(DesktopWindowTest, TheScreenIsTheAskedSizeOrThePortraitDefault) {
    {
        Window& w = AddWindow();
        ASSERT_TRUE(w.isOpen()) << w.openError();
        EXPECT_EQ(w.width(), 450);
        EXPECT_EQ(w.height(), 800);
        EXPECT_EQ(Screen::Width(), 450);
        EXPECT_EQ(Screen::Height(), 800);
    }
    WindowOptions o;
    o.width = 300;
    o.height = 500;
    // This second window is owned by the test and not by the engine. The first one is still there,
    // yet Screen reports the size of the newer one.
    auto other = Window::Create(o, *pump_);
    EXPECT_EQ(Screen::Width(), 300);
    EXPECT_EQ(Screen::Height(), 500);
    EXPECT_EQ(other->width(), 300);
}

TEST_F(DesktopWindowTest, FocusListenersHearEachTurnBetweenBackgroundAndForeground) {
    Window& w = AddWindow();
    ASSERT_TRUE(w.isOpen()) << w.openError();
    StepFrames(2); // the window's own start-up events
    std::vector<bool> heard, once;
    w.AddFocusListener([&](bool fg) { heard.push_back(fg); });
    // Declared before the listener and captured by reference, because the id is known only once
    // AddFocusListener has returned.
    int id = 0;
    id = w.AddFocusListener([&](bool fg) {
        once.push_back(fg);
        // The listener removes itself during its own call, so the window must cope with its list
        // changing while it notifies.
        w.RemoveFocusListener(id);
    });
    auto step = [&](Uint8 event) {
        PushWindowEvent(w.sdlWindow(), event);
        for (int i = 0; i < 3; ++i) pump_->Pump(); // SDL may hand an event over a pump late
    };
    step(SDL_WINDOWEVENT_FOCUS_LOST);
    step(SDL_WINDOWEVENT_MINIMIZED); // still in the background
    step(SDL_WINDOWEVENT_FOCUS_GAINED); // minimised: still in the background
    EXPECT_TRUE(w.Paused());
    step(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(w.Paused());
    step(SDL_WINDOWEVENT_HIDDEN);
    step(SDL_WINDOWEVENT_SHOWN);
    // Focus lost gives false, restored true, hidden false and shown true. Minimised and focus
    // gained leave the background state as it was and are not announced.
    EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(once, std::vector<bool>{false});
}

TEST_F(DesktopWindowTest, PausesWhileUnfocusedOrMinimisedAndF11TogglesFullscreen) {
    Window& r = AddWindow();
    ASSERT_TRUE(r.isOpen()) << r.openError();
    StepFrames(2); // the window's own start-up events
    EXPECT_FALSE(r.Paused());

    PushWindowEvent(r.sdlWindow(), SDL_WINDOWEVENT_FOCUS_LOST);
    StepFrames(1); // the frame that reads the event still runs
    EXPECT_TRUE(r.Paused());
    const auto frames = Time::frameCount();
    const double time = Time::timeD();
    StepFrames(1);
    EXPECT_EQ(Time::frameCount(), frames) << "no frame runs while paused";
    EXPECT_EQ(Time::timeD(), time);
    // Events come in while paused; SDL may hand one over a frame late.
    auto stepUntil = [&](bool paused) {
        // Stops as soon as the state is reached instead of always stepping four times: an extra
        // step after resuming would run a game frame and break the count checked below.
        for (int i = 0; i < 4 && r.Paused() != paused; ++i) StepFrames(1);
        return r.Paused() == paused;
    };
    PushWindowEvent(r.sdlWindow(), SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(stepUntil(false));
    EXPECT_EQ(Time::frameCount(), frames) << "still no game frame";
    StepFrames(1);
    EXPECT_EQ(Time::frameCount(), frames + 1);
    // One frame adds one step of 1/60 second, however many steps were spent paused.
    EXPECT_NEAR(Time::timeD(), time + 1.0 / 60.0, 1e-9) << "the time away does not count";

    PushWindowEvent(r.sdlWindow(), SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(stepUntil(true));
    PushWindowEvent(r.sdlWindow(), SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(stepUntil(false));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(r.sdlWindow());
    key.key.keysym.sym = SDLK_F11;
    key.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&key);
    StepFrames(1);
    EXPECT_TRUE(r.fullscreen());
    // SDL sets repeat on the key-down events that a held key generates.
    key.key.repeat = 1;
    SDL_PushEvent(&key);
    StepFrames(1);
    EXPECT_TRUE(r.fullscreen()) << "a held key does not toggle again";
    key.key.repeat = 0;
    // With repeat back at 0 this counts as a new press, even though no key-up was sent in between.
    SDL_PushEvent(&key);
    StepFrames(1);
    EXPECT_FALSE(r.fullscreen());
}

} // namespace
