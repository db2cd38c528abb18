#pragma once
// What every input back end feeds: pointer, touch and key actions, turned into the frame's Input
// state. The SDL and scripted back ends go through this one path, so a script produces exactly
// the state a person at the window would.
//
// Frame rules:
// - A touch reports Began in its first frame, Moved or Stationary while it lasts, Ended or
//   Canceled in its last frame, and is gone the frame after.
// - A touch that begins while no other touch is down is the primary one: it also drives mouse
//   button 0 and the pointer.
// - Each button, touch and key changes at most once per frame, so a press is always seen held for
//   at least one frame: a release (or a second press) that arrives in the same frame waits for the
//   next one, and so does every later action of the same kind (mouse, touch, keys), keeping
//   their order.
// - Physics steps sample the pointer (Input::SampledMouseButton, Input::SampledTouches): there, a
//   change of a button or touch is held back until a physics step has seen the one before it, so
//   frames without a physics step lose no press or release. A press made while game time stands
//   still (time scale 0, the application in the background) is dropped instead: the steps see
//   the button up, and no touch, until it is let go.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input/Input.h"

namespace platform {

struct InputAction {
    enum class Kind : std::uint8_t {
        MouseDown, // button, position
        MouseUp, // button, position
        MouseMove, // position
        TouchDown, // device, finger, position
        TouchMove, // device, finger, position
        TouchUp, // device, finger, position if hasPosition
        TouchCancel, // device, finger
        KeyDown, // key
        KeyUp, // key
        CancelAll, // the window lost focus: touches cancel, buttons and keys let go
    };
    static constexpr std::size_t kMaxKeyName = 31;

    Kind kind = Kind::MouseMove;
    int button = 0;
    std::int64_t device = 0, finger = 0;
    glm::vec2 position{0.f};
    bool hasPosition = true;
    char key[kMaxKeyName + 1] = {};

    // A key action with its name normalised (lower case; the phone's back key reads "escape").
    // Names longer than kMaxKeyName are cut short.
    static InputAction Key(Kind kind, std::string_view name);
};

class InputFeed {
public:
    // The one feed behind Input in this engine run; back ends attach on construction and detach
    // on destruction.
    static InputFeed& Shared();
    InputFeed(); // one per engine context: use Shared()

    // A back end's handle: counts its frames so that the first back end to pump in a frame starts it.
    struct Source {
        std::uint64_t frames = 0;
    };
    void Attach(Source& s);
    void Detach(Source& s);

    // Called at the top of a back end's PumpEvents: the first call of a frame starts the frame
    // (ends last frame's finished touches, clears the edges, replays the held-back actions).
    void BeginPump(Source& s);
    void Apply(const InputAction& a);
    // Writes the state into Input; call after the back end's actions.
    void Publish();

    // Lower case, with the back key read as "escape"; into `out` (kMaxKeyName + 1 bytes).
    static void NormalizeKeyName(std::string_view name, char* out);

private:
    struct TouchRecord {
        Touch touch;
        std::int64_t device = 0, finger = 0;
        std::uint64_t serial = 0;
        bool primary = false;
    };
    // A touch as physics steps sample it.
    struct SampledTouch {
        Touch touch;
        std::uint64_t serial = 0;
        std::int64_t stamp = -1; // physics step count when its phase last changed
        bool endPending = false; // it has ended in the frames; its end waits for a step
        bool dropped = false; // begun while game time stood still: the steps never see it
        Touch end;
    };
    void PublishSampled(Input::State& s);

    void BeginFrame();
    void Reset();
    bool Transitioned(const InputAction& a) const;
    TouchRecord* FindLive(std::int64_t device, std::int64_t finger);
    int FreeFingerId() const;
    void EndTouch(TouchRecord& t, TouchPhase phase);
    bool HasKey(const std::vector<std::string>& list, const char* name) const;
    void RemoveKey(std::vector<std::string>& list, const char* name);

    int attached_ = 0;
    std::uint64_t frames_ = 0;

    bool mouseHeld_[3] = {false, false, false};
    bool mouseChanged_[3] = {false, false, false};
    bool startHeld_[3] = {false, false, false};
    bool touchHeld_ = false; // the primary touch holds button 0
    glm::vec2 pointer_{0.f};
    std::vector<TouchRecord> touches_;
    std::uint64_t nextSerial_ = 1;
    bool sampledHeld_[3] = {false, false, false};
    bool lastPublishedHeld_[3] = {false, false, false}; // as the steps are to see it
    bool dropped_[3] = {false, false, false}; // held since a press made while time stood still
    int pendingToggles_[3] = {0, 0, 0};
    std::int64_t sampledStamp_[3] = {-1, -1, -1};
    std::vector<SampledTouch> sampled_;
    std::vector<std::string> keysHeld_, keysDown_, keysUp_;
    unsigned deferring_ = 0; // channels holding actions back this frame
    std::vector<InputAction> deferred_, replay_;
};

} // namespace platform
