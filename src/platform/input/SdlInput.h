#pragma once
// The window's input back end: it hears every SDL event the event pump takes in a frame. Mouse
// buttons and motion (window pixels), fingers (normalised to the window) and keys go into Input,
// in screen pixels with the origin at the bottom-left (through Screen's viewport mapping); losing
// the window's focus lets go of everything held.
//
// Input is filled when the pump runs, so add the pump before the subsystems that read Input.
#include "platform/input/InputFeed.h"
#include "platform/loop/Subsystem.h"
#include "platform/window/EventPump.h"

namespace platform {

class SdlInput final : public Subsystem, private EventPump::Listener {
public:
    explicit SdlInput(EventPump& pump);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    const char* name() const override { return "sdl-input"; }

private:
    void EventsBegin() override;
    void OnEvent(const SDL_Event& e) override;
    void EventsEnd() override;

    InputFeed::Source source_;
};

} // namespace platform
