/*
 * Polls SDL's queue empty once per Pump and passes each event to the listeners. The list holds
 * plain pointers, and each listener points back at its pump, so whichever is destroyed first
 * detaches from the other. Removal only nulls a slot; Compact closes the gaps once no loop is
 * indexing the list.
 */
#include "platform/window/EventPump.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/Application.h"

namespace platform {

EventPump::Listener::~Listener() {
    if (pump_) pump_->RemoveListener(*this);
}

EventPump::EventPump() {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("the SDL event subsystem could not start: ") + SDL_GetError());
    listeners_.reserve(8);
}

EventPump::~EventPump() {
    // Listeners that outlive the pump must not call RemoveListener on it from their destructors.
    for (Listener* l : listeners_)
        if (l) l->pump_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void EventPump::AddListener(Listener& listener) {
    if (listener.pump_ == this) return;
    // A listener belongs to one pump at a time, so joining this one leaves the other.
    if (listener.pump_) listener.pump_->RemoveListener(listener);
    listener.pump_ = this;
    listeners_.push_back(&listener);
}

void EventPump::RemoveListener(Listener& listener) {
    if (listener.pump_ != this) return;
    listener.pump_ = nullptr;
    // Dropped from the list after the current event, so a listener may remove itself.
    for (auto& l : listeners_)
        if (l == &listener) {
            l = nullptr;
            removed_ = true;
        }
}

void EventPump::PumpEvents(Scene&) { Pump(); }

void EventPump::Pump() {
    // Indexes up to the count at the start, not iterators: a listener added meanwhile waits for
    // the next event.
    for (std::size_t i = 0, n = listeners_.size(); i < n; ++i)
        if (listeners_[i]) listeners_[i]->EventsBegin();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Dispatch(e);
    // Counted anew, so a listener that joined during this frame's events gets EventsEnd too.
    for (std::size_t i = 0, n = listeners_.size(); i < n; ++i)
        if (listeners_[i]) listeners_[i]->EventsEnd();
    Compact();
}

void EventPump::Dispatch(const SDL_Event& e) {
    // The listeners still receive the quit event after this.
    if (e.type == SDL_QUIT || e.type == SDL_APP_TERMINATING) Application::Quit();
    for (std::size_t i = 0, n = listeners_.size(); i < n; ++i)
        if (listeners_[i]) listeners_[i]->OnEvent(e);
    Compact();
}

void EventPump::Compact() {
    if (!removed_) return;
    removed_ = false;
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
}

} // namespace platform
