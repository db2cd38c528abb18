#pragma once
// The SDL event pump: once per frame, at the start of the frame, it takes every pending SDL event
// and hands each to its listeners in the order they were added (the window follows its own size,
// focus and keys; the SDL input back end turns the rest into Input). SDL_QUIT and the terminating
// event ask the application to quit.
//
// Add it to the engine before every subsystem that reads what the events leave behind. It takes
// SDL's event subsystem for its lifetime (SDL counts such uses), and works without a window.
#include <vector>

#include "platform/loop/Subsystem.h"

union SDL_Event;

namespace platform {

class EventPump final : public Subsystem {
public:
    // Hears every event of every frame. Each frame brackets its events with EventsBegin and
    // EventsEnd, also when there are none. A listener leaves the pump when it is destroyed.
    class Listener {
    public:
        Listener() = default;
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;
        virtual ~Listener();

        virtual void EventsBegin() {}
        virtual void OnEvent(const SDL_Event& e) = 0;
        virtual void EventsEnd() {}

    private:
        friend class EventPump;
        EventPump* pump_ = nullptr;
    };

    // Raises std::runtime_error when SDL's event subsystem cannot start.
    EventPump();
    ~EventPump() override;
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    const char* name() const override { return "event-pump"; }
    void PumpEvents(Scene& scene) override;
    // One frame's events, outside the frame loop.
    void Pump();

    // A listener added while events are being handed out hears from the next event on; one
    // removed then (itself included) hears no further event.
    void AddListener(Listener& listener);
    void RemoveListener(Listener& listener);

private:
    void Dispatch(const SDL_Event& e);
    void Compact();

    std::vector<Listener*> listeners_;
    bool removed_ = false;
};

} // namespace platform
