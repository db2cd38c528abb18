#pragma once
// The input back end that tests and the autoplay bot drive. Each call queues an action; queued
// actions take effect at the start of the next frame, in the order given, through the same path as
// the SDL back end, so Input reads exactly as it would for a person at the window. Positions are
// screen pixels, origin at the bottom-left.
//
// Like a real button, a press is seen held for at least one frame: Tap presses this frame and
// releases the next.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input/InputFeed.h"
#include "platform/loop/Subsystem.h"

namespace platform {

class ScriptedInput final : public Subsystem {
public:
    ScriptedInput();
    ~ScriptedInput() override;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    const char* name() const override { return "scripted-input"; }
    void PumpEvents(Scene& scene) override;

    // The mouse. `button` is 0 (primary), 1 (right) or 2 (middle); anything else, or a position
    // that is not finite, raises std::invalid_argument.
    void PressAt(glm::vec2 screenPosition, int button = 0);
    void MoveTo(glm::vec2 screenPosition);
    void Release(int button = 0); // where the pointer is
    void Tap(glm::vec2 screenPosition);

    // Fingers, by the caller's own ids. Input numbers touches itself (the smallest free id, as for
    // a real screen); the first finger down while no other is down also drives button 0.
    void TouchBegin(int id, glm::vec2 screenPosition);
    void TouchMove(int id, glm::vec2 screenPosition);
    void TouchEnd(int id); // where it is
    void TouchCancel(int id);

    // Keys by name as Input reads them ("escape", "space", "a"); "AC Back" reads as "escape".
    // An empty name, or one longer than InputAction::kMaxKeyName, raises std::invalid_argument.
    void KeyDown(std::string_view name);
    void KeyUp(std::string_view name);
    void KeyPress(std::string_view name); // down this frame, up the next

    // Everything the window would tell: touches cancel, buttons and keys let go.
    void LoseFocus();

    // Any action, `framesLater` frames after the next one (0: the next frame, like the calls above).
    void Schedule(int framesLater, const InputAction& action);

    // Nothing queued or scheduled.
    bool idle() const { return scheduled_.empty(); }
    void ClearQueued();

private:
    struct Timed {
        std::uint64_t frame; // the pump that applies it
        InputAction action;
    };
    void Queue(const InputAction& a) { Schedule(0, a); }
    static void CheckPosition(glm::vec2 p);
    static void CheckButton(int b);
    static InputAction KeyAction(InputAction::Kind kind, std::string_view name);

    InputFeed::Source source_;
    std::uint64_t pumps_ = 0;
    std::vector<Timed> scheduled_; // in the order given
};

} // namespace platform
