/*
 * Turns scripted pointer, touch and key calls into input actions, and plays each in the frame it
 * is due. Bad positions, buttons, key names and delays throw at the call, before anything is
 * stored. PumpEvents hands due actions to the shared InputFeed, which decides what must wait a
 * frame, then publishes the result.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace platform {
namespace {
using K = InputAction::Kind;
constexpr std::int64_t kScriptDevice = 1;

// A finger's action on the script's touch device; without a position it happens where the finger is.
InputAction TouchAction(K kind, int id, const glm::vec2* position) {
    InputAction a;
    a.kind = kind;
    a.device = kScriptDevice;
    a.finger = id;
    if (position) a.position = *position;
    else a.hasPosition = false;
    return a;
}
} // namespace

// Attaching copies the feed's frame count into source_, so this back end counts in step with those
// already attached.
ScriptedInput::ScriptedInput() {
    scheduled_.reserve(64);
    InputFeed::Shared().Attach(source_);
}

ScriptedInput::~ScriptedInput() { InputFeed::Shared().Detach(source_); }

void ScriptedInput::CheckPosition(glm::vec2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        throw std::invalid_argument("scripted input: a screen position must be finite, got (" + std::to_string(p.x) + ", " +
                                    std::to_string(p.y) + ")");
}

// The feed silently ignores other buttons, so a script's mistake has to be caught here.
void ScriptedInput::CheckButton(int b) {
    if (b < 0 || b > 2)
        throw std::invalid_argument("scripted input: mouse button " + std::to_string(b) + " does not exist (0, 1 or 2)");
}

// The feed would skip an empty name and cut a long one to 31 characters, which could then match
// another key.
InputAction ScriptedInput::KeyAction(K kind, std::string_view name) {
    if (name.empty() || name.size() > InputAction::kMaxKeyName)
        throw std::invalid_argument("scripted input: a key name must have 1 to " + std::to_string(InputAction::kMaxKeyName) +
                                    " characters, got '" + std::string(name) + "'");
    return InputAction::Key(kind, name);
}

void ScriptedInput::PressAt(glm::vec2 p, int button) {
    CheckPosition(p);
    CheckButton(button);
    InputAction a;
    a.kind = K::MouseDown;
    a.button = button;
    a.position = p;
    Queue(a);
}

void ScriptedInput::MoveTo(glm::vec2 p) {
    CheckPosition(p);
    InputAction a;
    a.kind = K::MouseMove;
    a.position = p;
    Queue(a);
}

void ScriptedInput::Release(int button) {
    CheckButton(button);
    InputAction a;
    a.kind = K::MouseUp;
    a.button = button;
    // Without this the feed would move the pointer to the action's default position, (0, 0).
    a.hasPosition = false;
    Queue(a);
}

void ScriptedInput::Tap(glm::vec2 p) {
    PressAt(p);
    Release(); // the feed holds it back to the next frame
}

void ScriptedInput::TouchBegin(int id, glm::vec2 p) {
    CheckPosition(p);
    Queue(TouchAction(K::TouchDown, id, &p));
}

void ScriptedInput::TouchMove(int id, glm::vec2 p) {
    CheckPosition(p);
    Queue(TouchAction(K::TouchMove, id, &p));
}

void ScriptedInput::TouchEnd(int id) { Queue(TouchAction(K::TouchUp, id, nullptr)); }
void ScriptedInput::TouchCancel(int id) { Queue(TouchAction(K::TouchCancel, id, nullptr)); }

void ScriptedInput::KeyDown(std::string_view name) { Queue(KeyAction(K::KeyDown, name)); }
void ScriptedInput::KeyUp(std::string_view name) { Queue(KeyAction(K::KeyUp, name)); }
// For a key not yet held, the feed defers the release to the next frame, and later key actions
// wait behind it. If the key was already held, the press changes nothing and the release applies
// at once.
void ScriptedInput::KeyPress(std::string_view name) {
    KeyDown(name);
    KeyUp(name);
}

void ScriptedInput::LoseFocus() {
    InputAction a;
    a.kind = K::CancelAll;
    Queue(a);
}

void ScriptedInput::Schedule(int framesLater, const InputAction& action) {
    if (framesLater < 0)
        throw std::invalid_argument("scripted input: an action cannot be scheduled " + std::to_string(framesLater) +
                                    " frames later");
    // With pumps_ at 5, a delay of 0 gives frame 6, the very next pump, and 2 gives frame 8.
    scheduled_.push_back({pumps_ + 1 + static_cast<std::uint64_t>(framesLater), action});
}

// Actions the feed has already taken and is holding back still play, such as the release of a tap.
void ScriptedInput::ClearQueued() { scheduled_.clear(); }

void ScriptedInput::PumpEvents(Scene&) {
    InputFeed& feed = InputFeed::Shared();
    // Must come before the actions: it clears last frame's edges and replays held-back actions
    // first.
    feed.BeginPump(source_);
    ++pumps_;
    if (!scheduled_.empty()) {
        for (const Timed& t : scheduled_)
            if (t.frame <= pumps_) feed.Apply(t.action);
        scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(), [this](const Timed& t) { return t.frame <= pumps_; }),
                         scheduled_.end());
    }
    // Needed even with nothing due, so that last frame's presses stop reading as new.
    feed.Publish();
}

} // namespace platform
