#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/Application.h"
#include "platform/window/Screen.h"

namespace platform {
namespace {
using K = InputAction::Kind;

int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

glm::vec2 FromWindow(Sint32 x, Sint32 y) {
    return Screen::WindowToScreen({static_cast<float>(x), static_cast<float>(y)});
}
} // namespace

SdlInput::SdlInput() {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("the SDL event subsystem could not start: ") + SDL_GetError());
    listeners_.reserve(8);
    InputFeed::Shared().Attach(source_);
}

SdlInput::~SdlInput() {
    InputFeed::Shared().Detach(source_);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

int SdlInput::AddRawEventListener(RawEventListener listener) {
    const int id = nextListenerId_++;
    (calling_ ? added_ : listeners_).emplace_back(id, std::move(listener));
    return id;
}

void SdlInput::RemoveRawEventListener(int id) {
    // Dropped after the current event, so a listener may remove itself.
    for (auto* list : {&listeners_, &added_})
        for (auto& [lid, fn] : *list)
            if (lid == id) {
                lid = 0;
                listenersRemoved_ = true;
            }
}

void SdlInput::PumpEvents(Scene&) {
    InputFeed& feed = InputFeed::Shared();
    feed.BeginPump(source_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    feed.Publish();
}

void SdlInput::HandleEvent(const SDL_Event& e) {
    InputFeed& feed = InputFeed::Shared();
    InputAction a;
    bool input = true;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Mouse events SDL makes up from touches are skipped: the fingers speak for themselves.
        if (e.button.which == SDL_TOUCH_MOUSEID || ButtonIndex(e.button.button) < 0) {
            input = false;
            break;
        }
        a.kind = e.type == SDL_MOUSEBUTTONDOWN ? K::MouseDown : K::MouseUp;
        a.button = ButtonIndex(e.button.button);
        a.position = FromWindow(e.button.x, e.button.y);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) {
            input = false;
            break;
        }
        a.kind = K::MouseMove;
        a.position = FromWindow(e.motion.x, e.motion.y);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // Likewise touches made up from the mouse.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) {
            input = false;
            break;
        }
        a.kind = e.type == SDL_FINGERDOWN ? K::TouchDown : e.type == SDL_FINGERUP ? K::TouchUp : K::TouchMove;
        a.device = e.tfinger.touchId;
        a.finger = e.tfinger.fingerId;
        a.position = Screen::NormalizedWindowToScreen({e.tfinger.x, e.tfinger.y});
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.repeat) {
            input = false;
            break;
        }
        const SDL_Keycode sym = e.key.keysym.sym;
        const K kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
        if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) a = InputAction::Key(kind, "escape");
        else a = InputAction::Key(kind, SDL_GetKeyName(sym));
        if (a.key[0] == '\0') input = false;
        break;
    }
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        Application::Quit();
        input = false;
        break;
    case SDL_WINDOWEVENT:
        // Whatever is held when the window loses focus would never see its release.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) a.kind = K::CancelAll;
        else input = false;
        break;
    case SDL_APP_WILLENTERBACKGROUND: a.kind = K::CancelAll; break;
    default: input = false; break;
    }
    if (input) feed.Apply(a);

    calling_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{calling_};
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].first != 0) listeners_[i].second(e);
    calling_ = false;
    if (!added_.empty()) {
        for (auto& l : added_) listeners_.push_back(std::move(l));
        added_.clear();
    }
    if (listenersRemoved_) {
        listenersRemoved_ = false;
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return l.first == 0; }),
                         listeners_.end());
    }
}

} // namespace platform
