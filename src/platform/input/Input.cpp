/*
 * Answers the game's input queries from one state record kept in the current engine context. A
 * back end writes that record through MutableState, and the queries read it without changing it.
 * Touch spans view the record's own vectors, so a caller should fetch them again after each refill
 * instead of keeping them.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/core/EngineContext.h"

namespace platform {
namespace {
// What the game reads this frame; one per engine run.
struct InputState {
    Input::State state;
    InputState() {
        state.touches.reserve(16);
        state.sampledTouches.reserve(16);
        state.keysHeld.reserve(16);
        state.keysDown.reserve(16);
    }
};
Input::State& S() { return EngineContext::Current().Get<InputState>().state; }
// Tested before the arrays are indexed, so button 3 or -1 reads as not pressed instead of reaching
// past the three entries.
bool Valid(int b) { return b >= 0 && b < 3; }
bool Contains(const std::vector<std::string>& v, std::string_view k) {
    return std::any_of(v.begin(), v.end(), [k](const std::string& s) { return s == k; });
}
} // namespace

bool Input::MouseButton(int b) { return Valid(b) && S().buttons[b]; }
bool Input::MouseButtonDown(int b) { return Valid(b) && S().buttonsDown[b]; }
bool Input::MouseButtonUp(int b) { return Valid(b) && S().buttonsUp[b]; }
glm::vec2 Input::MousePosition() { return S().mouse; }
std::span<const Touch> Input::Touches() { return S().touches; }
bool Input::SampledMouseButton(int b) { return Valid(b) && S().sampledButtons[b]; }
std::span<const Touch> Input::SampledTouches() { return S().sampledTouches; }
bool Input::Key(std::string_view name) { return Contains(S().keysHeld, name); }
bool Input::KeyDown(std::string_view name) { return Contains(S().keysDown, name); }
Input::State& Input::MutableState() { return S(); }
// Clears in place, so the vectors keep the room they have reserved.
void Input::Reset() {
    State& s = S();
    for (int i = 0; i < 3; ++i) s.buttons[i] = s.buttonsDown[i] = s.buttonsUp[i] = s.sampledButtons[i] = false;
    s.mouse = {0, 0};
    s.touches.clear();
    s.sampledTouches.clear();
    s.keysHeld.clear();
    s.keysDown.clear();
}

} // namespace platform
