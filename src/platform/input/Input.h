#pragma once
// The pointer, touches and keys as the game reads them. Positions are screen pixels with the origin
// at the bottom-left. A back end (SDL in the window, scripted in tests and for the autoplay bot)
// fills the state once per frame, at the start of the frame.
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
        std::vector<std::string> keysHeld;
        std::vector<std::string> keysDown;
    };
    static State& MutableState();
    static void Reset();
};

} // namespace platform
