/*
 * Feeds SDL events by hand and records what Input reports for them. StartSdl has to run first,
 * because it brings up SDL and empties the queue. Each push helper then fills in one SDL_Event and
 * queues it, where it waits for a later frame to pump it. Once that frame has run, Snapshot::Take
 * copies the readable state of Input into plain values, so frames can be kept and compared
 * afterwards. Positions and deltas compare within a small tolerance, everything else exactly.
 */
#pragma once
// SDL on its dummy video driver (no display needed), events pushed into its real queue, and a
// frame-by-frame record of what Input reads.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/window/Screen.h"

namespace input_test {

inline void StartSdl() {
    // The final 0 leaves a driver already named in the environment alone. The call has to precede
    // SDL_Init, which picks the video driver.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // ASSERT_EQ leaves only this function when it fails, and needs it to return void; the caller
    // carries on.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Window pixels for a screen point, with the screen filling the window (720 x 1280).
inline glm::vec2 WindowPoint(glm::vec2 screen) { return {screen.x, 1280.f - screen.y}; }

inline void PushMouseButton(bool down, glm::vec2 window, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.which = which;
    // The cast drops fractions, so 100.7 becomes 100; whole pixels arrive unchanged.
    e.button.x = static_cast<Sint32>(window.x);
    e.button.y = static_cast<Sint32>(window.y);
    SDL_PushEvent(&e);
}
inline void PushMouseMotion(glm::vec2 window, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = static_cast<Sint32>(window.x);
    e.motion.y = static_cast<Sint32>(window.y);
    SDL_PushEvent(&e);
}
// The position is a fraction of the window with y growing downwards: {0.5, 0.25} in a 720 x 1280
// window is pixel (360, 320). The default device only has to differ from SDL_MOUSE_TOUCHID, which
// marks touches SDL makes from the mouse.
inline void PushFinger(Uint32 type, SDL_FingerID finger, glm::vec2 normalized, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = normalized.x;
    e.tfinger.y = normalized.y;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}
inline void PushKey(bool down, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    // Derived from the keycode so that both fields describe the same key.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    SDL_PushEvent(&e);
}

// Screen mapping divides and multiplies floats: allow for the last bits.
inline bool Near(glm::vec2 a, glm::vec2 b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f; }
inline void ExpectNear(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_TRUE(Near(actual, expected)) << "(" << actual.x << ", " << actual.y << ") instead of (" << expected.x << ", "
                                        << expected.y << ")";
}

// What Input reads in one frame.
struct Snapshot {
    bool held[3], down[3], up[3];
    glm::vec2 mouse;
    std::vector<platform::Touch> touches;
    std::vector<std::string> keys, keysDown;

    static Snapshot Take() {
        Snapshot s;
        for (int b = 0; b < 3; ++b) {
            s.held[b] = platform::Input::MouseButton(b);
            s.down[b] = platform::Input::MouseButtonDown(b);
            s.up[b] = platform::Input::MouseButtonUp(b);
        }
        s.mouse = platform::Input::MousePosition();
        auto t = platform::Input::Touches();
        s.touches.assign(t.begin(), t.end());
        s.keys = platform::Input::MutableState().keysHeld;
        s.keysDown = platform::Input::MutableState().keysDown;
        return s;
    }
    // Touches are compared index by index, so the same touches in another order count as
    // different. A NaN coordinate fails Near, even against itself.
    friend bool operator==(const Snapshot& a, const Snapshot& b) {
        for (int i = 0; i < 3; ++i)
            if (a.held[i] != b.held[i] || a.down[i] != b.down[i] || a.up[i] != b.up[i]) return false;
        if (!Near(a.mouse, b.mouse) || a.touches.size() != b.touches.size() || a.keys != b.keys || a.keysDown != b.keysDown)
            return false;
        for (std::size_t i = 0; i < a.touches.size(); ++i) {
            const auto &x = a.touches[i], &y = b.touches[i];
            if (x.fingerId != y.fingerId || !Near(x.position, y.position) || !Near(x.deltaPosition, y.deltaPosition) ||
                x.phase != y.phase)
                return false;
        }
        return true;
    }
    // GoogleTest finds this through the argument's namespace and prints both snapshots when
    // EXPECT_EQ fails.
    friend std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
        os << "{button0 " << s.held[0] << s.down[0] << s.up[0] << " mouse (" << s.mouse.x << ", " << s.mouse.y << ")";
        for (const auto& t : s.touches)
            os << " touch#" << t.fingerId << " (" << t.position.x << ", " << t.position.y << ") phase "
               << static_cast<int>(t.phase);
        for (const auto& k : s.keys) os << " key " << k;
        for (const auto& k : s.keysDown) os << " down " << k;
        return os << "}";
    }
};

} // namespace input_test
