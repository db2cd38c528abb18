#pragma once
// The window's input back end: once per frame it takes every pending SDL event. Mouse buttons and
// motion (window pixels), fingers (normalised to the window) and keys go into Input, in screen
// pixels with the origin at the bottom-left (through Screen's viewport mapping); SDL_QUIT asks the
// application to quit. Every event, input or not, is then handed to the raw-event listeners, so
// the window can follow resizes, focus, minimising and its own keys (F11).
//
// Create it before the other subsystems, so Input is filled before anything reads it. It takes
// SDL's event subsystem for its lifetime (SDL counts such uses).
#include <functional>
#include <utility>
#include <vector>

#include "platform/loop/Subsystem.h"
#include "platform/input/InputFeed.h"

union SDL_Event;

namespace platform {

class SdlInput final : public Subsystem {
public:
    using RawEventListener = std::function<void(const SDL_Event&)>;

    // Raises std::runtime_error when SDL's event subsystem cannot start.
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    const char* name() const override { return "sdl-input"; }
    void PumpEvents(Scene& scene) override;

    // Listeners are called in the order added, after Input has seen the event. Returns an id for
    // RemoveRawEventListener (safe to call from inside a listener).
    int AddRawEventListener(RawEventListener listener);
    void RemoveRawEventListener(int id);

private:
    void HandleEvent(const SDL_Event& e);

    InputFeed::Source source_;
    std::vector<std::pair<int, RawEventListener>> listeners_;
    int nextListenerId_ = 1;
    std::vector<std::pair<int, RawEventListener>> added_; // while listeners run
    bool calling_ = false;
    bool listenersRemoved_ = false;
};

} // namespace platform
