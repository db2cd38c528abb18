/*
 * Turns SDL events into InputActions and passes them to the shared InputFeed under this object's
 * own source. EventsBegin opens a pump on the feed and EventsEnd publishes it, and in between
 * OnEvent translates one event at a time. An event yields at most one action, and those that mean
 * nothing to the game, or that repeat another event, are dropped. Positions are converted to
 * screen pixels before they reach the feed.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include "platform/window/Screen.h"

namespace platform {
namespace {
using K = InputAction::Kind;

// SDL counts the middle button as 2 and the right as 3, so the two change order here. The -1 for
// further buttons makes OnEvent drop them.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

glm::vec2 FromWindow(Sint32 x, Sint32 y) { return Screen::WindowToScreen({static_cast<float>(x), static_cast<float>(y)}); }
} // namespace

// The source is attached before listening starts, so no event can arrive for a source the feed
// does not know.
SdlInput::SdlInput(EventPump& pump) {
    InputFeed::Shared().Attach(source_);
    pump.AddListener(*this);
}

SdlInput::~SdlInput() { InputFeed::Shared().Detach(source_); }

void SdlInput::EventsBegin() { InputFeed::Shared().BeginPump(source_); }

void SdlInput::EventsEnd() { InputFeed::Shared().Publish(); }

void SdlInput::OnEvent(const SDL_Event& e) {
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
        // The device goes along with the finger id, so equal ids on two touch devices can be told
        // apart.
        a.device = e.tfinger.touchId;
        a.finger = e.tfinger.fingerId;
        // SDL gives fingers as fractions of the window, not pixels as for the mouse, hence the
        // different conversion.
        a.position = Screen::NormalizedWindowToScreen({e.tfinger.x, e.tfinger.y});
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key sends further key-down events, which would otherwise reach the feed as new
        // presses.
        if (e.key.repeat) {
            input = false;
            break;
        }
        const SDL_Keycode sym = e.key.keysym.sym;
        const K kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
        if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) a = InputAction::Key(kind, "escape");
        else a = InputAction::Key(kind, SDL_GetKeyName(sym));
        // SDL has an empty name for a key it does not know, and such a key could not be asked for
        // by name.
        if (a.key[0] == '\0') input = false;
        break;
    }
    case SDL_WINDOWEVENT:
        // Whatever is held when the window loses focus would never see its release.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) a.kind = K::CancelAll;
        else input = false;
        break;
    case SDL_APP_WILLENTERBACKGROUND: a.kind = K::CancelAll; break;
    default: input = false; break;
    }
    if (input) feed.Apply(a);
}

} // namespace platform
