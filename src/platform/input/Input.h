#pragma once
// The pointer, touches and keys as the game reads them. Positions are screen pixels with the origin
// at the bottom-left. A back end (SDL in the window, scripted in tests and for the autoplay bot)
// fills the state once per frame, at the start of the frame.
//
// What a back end provides: a Subsystem whose PumpEvents hands the frame's presses, moves,
// releases, touches, keys and focus losses to InputFeed, once at the start of each frame (SdlInput
// from the window's events, ScriptedInput from what a test or the bot queued).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace platform {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 deltaPosition{0.f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Mouse button `button` (0: primary) held / went down this frame / went up this frame.
    static bool MouseButton(int button);
    static bool MouseButtonDown(int button);
    static bool MouseButtonUp(int button);
    static glm::vec2 MousePosition();
    // The touches of this frame: a touch reports Began in its first frame and Ended or Canceled in
    // its last. The primary touch also drives mouse button 0 and the pointer.
    static std::span<const Touch> Touches();
    static int TouchCount() { return static_cast<int>(Touches().size()); }
    // The primary button and the touches as physics steps sample them: the frame's state, except
    // that a change no physics step has seen yet is held back until one has. So a press and its
    // release that both fall between two steps are still seen, the press at the next step and the
    // release at the one after, and a touch reports Began (and Ended or Canceled) to at least one
    // step.
    static bool SampledMouseButton(int button);
    static std::span<const Touch> SampledTouches();
    // A key held, by name ("escape", "space", "f11", "a"...). The phone's back key reads "escape".
    static bool Key(std::string_view name);
    static bool KeyDown(std::string_view name);

    // ---- for back ends ----
    struct State {
        bool buttons[3] = {false, false, false};
        bool buttonsDown[3] = {false, false, false};
        bool buttonsUp[3] = {false, false, false};
        glm::vec2 mouse{0.f};
        std::vector<Touch> touches;
        bool sampledButtons[3] = {false, false, false};
        std::vector<Touch> sampledTouches;
        std::vector<std::string> keysHeld;
        std::vector<std::string> keysDown;
    };
    static State& MutableState();
    static void Reset();
};

} // namespace platform
