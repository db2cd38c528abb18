// Feeding taps, touches and keys every frame allocates nothing once warm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "InputFixture.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlInput.h"
#include "platform/window/EventPump.h"
#include "support/AllocationCounter.h"
#include "support/EngineFixture.h"

using testing_support::g_allocations;
using testing_support::g_counting;

// The replacement below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

using namespace platform;

namespace {

// Drives the SDL and scripted back ends together through frames full of taps, touches, keys and
// motion, and checks that the heap is left alone once buffers have grown. The shared allocation
// counter is switched on only around the measured frames, after a warm-up running the same mix.
class SteadyInputTest : public testing_support::EngineTest {
protected:
    static void SetUpTestSuite() { input_test::StartSdl(); }
};

TEST_F(SteadyInputTest, BusyFramesOnBothBackEndsAllocateNothing) {
    Screen::SetSize(720, 1280);
    struct Counter final : EventPump::Listener {
        int events = 0;
        void OnEvent(const SDL_Event&) override { ++events; }
    } counter;
    auto& pump = static_cast<EventPump&>(engine().AddSubsystem(std::make_unique<EventPump>()));
    engine().AddSubsystem(std::make_unique<SdlInput>(pump));
    pump.AddListener(counter);
    const int& rawEvents = counter.events;
    auto& script = static_cast<ScriptedInput&>(engine().AddSubsystem(std::make_unique<ScriptedInput>()));
    auto busyFrame = [&](int i) {
        const float x = static_cast<float>(i % 700);
        if (i % 3 == 0) script.Tap({x, 100});
        if (i % 5 == 0) script.TouchBegin(i % 4, {x, 200});
        if (i % 5 == 2) script.TouchMove(i % 4, {x, 300});
        // Names the finger begun four frames earlier: frame 5 begins finger 1, and frame 9 ends (9
        // - 4) % 4 = 1.
        if (i % 5 == 4) script.TouchEnd((i - 4) % 4);
        if (i % 7 == 0) script.KeyPress("space");
        input_test::PushMouseMotion({x, 500});
        input_test::PushFinger(i % 2 ? SDL_FINGERUP : SDL_FINGERDOWN, 11, {0.5f, 0.5f});
        input_test::PushKey(i % 2 == 0, SDLK_ESCAPE);
        StepFrames(1);
    };
    // Warm-up: allocations made here are not counted.
    for (int i = 0; i < 100; ++i) busyFrame(i);
    g_allocations = 0;
    g_counting = true;
    for (int i = 100; i < 600; ++i) busyFrame(i);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    // Guards against an idle pass: three SDL pushes a frame over 600 frames, warm-up included,
    // make about 1800 events.
    EXPECT_GT(rawEvents, 1000);
}

} // namespace
