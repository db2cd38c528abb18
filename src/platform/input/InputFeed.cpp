#include "platform/input/InputFeed.h"

#include <algorithm>
#include <cstring>

#include "platform/core/EngineContext.h"
#include "platform/core/Time.h"

namespace platform {
namespace {
// An ended touch stays in the list until the next frame starts, so being listed does not mean
// being down.
bool Live(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }
bool ValidButton(int b) { return b >= 0 && b < 3; }

// Actions of one channel keep their order; channels do not wait for each other.
constexpr unsigned kMouse = 1, kTouch = 2, kKeys = 4, kAll = 7;
// The result is a bit mask. CancelAll carries the three bits, so it waits behind any channel that
// is held back and, once waiting, holds back all of them.
unsigned ChannelOf(InputAction::Kind k) {
    using K = InputAction::Kind;
    switch (k) {
    case K::MouseDown:
    case K::MouseUp:
    case K::MouseMove: return kMouse;
    case K::TouchDown:
    case K::TouchMove:
    case K::TouchUp:
    case K::TouchCancel: return kTouch;
    case K::KeyDown:
    case K::KeyUp: return kKeys;
    case K::CancelAll: return kAll;
    }
    return kAll;
}
} // namespace

InputAction InputAction::Key(Kind kind, std::string_view name) {
    InputAction a;
    a.kind = kind;
    InputFeed::NormalizeKeyName(name, a.key);
    return a;
}

void InputFeed::NormalizeKeyName(std::string_view name, char* out) {
    // A 40-character name is cut to 31, which leaves out[31] for the terminator.
    std::size_t n = std::min(name.size(), InputAction::kMaxKeyName);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = name[i];
        out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out[n] = '\0';
    // The phone's back key is the game's escape key.
    if (std::strcmp(out, "ac back") == 0) std::strcpy(out, "escape");
}

InputFeed& InputFeed::Shared() { return EngineContext::Current().Get<InputFeed>(); }

InputFeed::InputFeed() {
    touches_.reserve(16);
    sampled_.reserve(16);
    keysHeld_.reserve(16);
    keysDown_.reserve(16);
    keysUp_.reserve(16);
    deferred_.reserve(64);
    replay_.reserve(64);
}

void InputFeed::Reset() {
    Input::Reset();
    for (int b = 0; b < 3; ++b) mouseHeld_[b] = mouseChanged_[b] = startHeld_[b] = false;
    touchHeld_ = false;
    pointer_ = {0.f, 0.f};
    touches_.clear();
    for (int b = 0; b < 3; ++b) {
        sampledHeld_[b] = lastPublishedHeld_[b] = dropped_[b] = false;
        pendingToggles_[b] = 0;
        sampledStamp_[b] = -1;
    }
    sampled_.clear();
    keysHeld_.clear();
    keysDown_.clear();
    keysUp_.clear();
    deferring_ = 0;
    deferred_.clear();
    replay_.clear();
    frames_ = 0;
}

// A late source takes over the current count. If the feed is at frame 10, its first pump counts 11
// and can start a frame, whereas from 0 its first ten pumps would be taken for old frames.
void InputFeed::Attach(Source& s) {
    if (attached_++ == 0) Reset();
    s.frames = frames_;
}

void InputFeed::Detach(Source&) {
    if (attached_ > 0 && --attached_ == 0) Reset();
}

void InputFeed::BeginPump(Source& s) {
    // With two sources at 5, the first to pump reaches 6 and starts frame 6; the second also
    // reaches 6, finds it started and returns, so the edges are not cleared twice.
    if (++s.frames <= frames_) return; // another back end has started this frame
    frames_ = s.frames;
    BeginFrame();
}

void InputFeed::BeginFrame() {
    // Touches that ended last frame are gone; the others stand still until they move.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [](const TouchRecord& t) { return !Live(t.touch); }),
                   touches_.end());
    for (TouchRecord& t : touches_) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = {0.f, 0.f};
    }
    for (int b = 0; b < 3; ++b) {
        // Saved before the replay below, so that a replayed press or release still shows as an
        // edge of this frame.
        startHeld_[b] = mouseHeld_[b] || (b == 0 && touchHeld_);
        mouseChanged_[b] = false;
    }
    keysDown_.clear();
    keysUp_.clear();
    // What waited from last frame goes first, in its order (and may have to wait again).
    deferring_ = 0;
    // Apply may push onto deferred_ while the loop runs, so the loop walks a separate list. Down,
    // up, down in one frame thus spreads over three: the second frame applies the up and puts the
    // last down off again.
    replay_.swap(deferred_);
    for (const InputAction& a : replay_) Apply(a);
    replay_.clear();
}

InputFeed::TouchRecord* InputFeed::FindLive(std::int64_t device, std::int64_t finger) {
    for (TouchRecord& t : touches_)
        if (t.device == device && t.finger == finger && Live(t.touch)) return &t;
    return nullptr;
}

// Gives the lowest number not in the list. Touches that ended this frame still occupy theirs: with
// 0 and 2 listed, the next touch gets 1.
int InputFeed::FreeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const TouchRecord& t : touches_) used |= t.touch.fingerId == id;
        if (!used) return id;
    }
}

bool InputFeed::HasKey(const std::vector<std::string>& list, const char* name) const {
    return std::any_of(list.begin(), list.end(), [name](const std::string& k) { return k == name; });
}

void InputFeed::RemoveKey(std::vector<std::string>& list, const char* name) {
    list.erase(std::remove_if(list.begin(), list.end(), [name](const std::string& k) { return k == name; }), list.end());
}

// Would this action change something that already changed this frame?
bool InputFeed::Transitioned(const InputAction& a) const {
    using K = InputAction::Kind;
    switch (a.kind) {
    // Up now but changed this frame means it was released this frame. A repeated press of a held
    // button changes nothing, so it has no reason to wait.
    case K::MouseDown: return ValidButton(a.button) && !mouseHeld_[a.button] && mouseChanged_[a.button];
    case K::MouseUp: return ValidButton(a.button) && mouseHeld_[a.button] && mouseChanged_[a.button];
    case K::MouseMove:
    case K::TouchMove: return false;
    case K::TouchDown: {
        bool anyLive = false, sameEnded = false, primaryEnded = false;
        for (const TouchRecord& t : touches_) {
            const bool live = Live(t.touch);
            anyLive |= live;
            if (t.device == a.device && t.finger == a.finger) {
                if (live) return false; // already down: nothing changes
                sameEnded = true;
            }
            primaryEnded |= t.primary && !live;
        }
        // The second case protects button 0: if the primary touch ended this frame and no other is
        // down, a new touch would become primary and the button would go up and down within one
        // frame.
        return sameEnded || (!anyLive && primaryEnded);
    }
    case K::TouchUp:
    case K::TouchCancel:
        for (const TouchRecord& t : touches_)
            if (t.device == a.device && t.finger == a.finger && Live(t.touch)) return t.touch.phase == TouchPhase::Began;
        return false;
    case K::KeyDown: return !HasKey(keysHeld_, a.key) && HasKey(keysUp_, a.key);
    case K::KeyUp: return HasKey(keysHeld_, a.key) && HasKey(keysDown_, a.key);
    // Waits as a whole if any single part would undo a press made this frame.
    case K::CancelAll:
        for (const TouchRecord& t : touches_)
            if (t.touch.phase == TouchPhase::Began) return true;
        for (int b = 0; b < 3; ++b)
            if (mouseHeld_[b] && mouseChanged_[b]) return true;
        return !keysDown_.empty();
    }
    return false;
}

// The record stays listed so that its last phase gets published. Only the primary touch lets go of
// button 0 and sets the pointer.
void InputFeed::EndTouch(TouchRecord& t, TouchPhase phase) {
    t.touch.phase = phase;
    if (t.primary) {
        touchHeld_ = false;
        pointer_ = t.touch.position;
    }
}

void InputFeed::Apply(const InputAction& a) {
    const unsigned channel = ChannelOf(a.kind);
    // Once one action waits, later ones of its channel wait too, even if they could run now;
    // otherwise a move could overtake the release before it.
    if ((deferring_ & channel) || Transitioned(a)) {
        deferring_ |= channel;
        deferred_.push_back(a);
        return;
    }
    using K = InputAction::Kind;
    switch (a.kind) {
    case K::MouseDown:
    case K::MouseUp: {
        if (!ValidButton(a.button)) return;
        if (a.hasPosition) pointer_ = a.position;
        const bool down = a.kind == K::MouseDown;
        // Leaves before the changed flag is set, so a repeated press does not delay the release
        // that follows.
        if (mouseHeld_[a.button] == down) return;
        mouseHeld_[a.button] = down;
        mouseChanged_[a.button] = true;
        return;
    }
    case K::MouseMove: pointer_ = a.position; return;
    case K::TouchDown: {
        if (FindLive(a.device, a.finger)) return;
        bool anyLive = false;
        for (const TouchRecord& t : touches_) anyLive |= Live(t.touch);
        TouchRecord r;
        r.device = a.device;
        r.finger = a.finger;
        // The role is decided here and not passed on: if the primary finger lifts while a second
        // stays down, the second does not take over button 0.
        r.primary = !anyLive;
        // Finger ids are reused, so PublishSampled tells an old touch from a new one by this
        // number.
        r.serial = nextSerial_++;
        r.touch.fingerId = FreeFingerId();
        r.touch.position = a.position;
        r.touch.phase = TouchPhase::Began;
        touches_.push_back(r);
        if (r.primary) {
            touchHeld_ = true;
            pointer_ = a.position;
        }
        return;
    }
    case K::TouchMove: {
        TouchRecord* t = FindLive(a.device, a.finger);
        if (!t) return;
        // Adds up over the frame: moves from 10 to 13 and then 18 give 8, not 5.
        t->touch.deltaPosition += a.position - t->touch.position;
        t->touch.position = a.position;
        // A move in the first frame must not hide Began from the game.
        if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
        if (t->primary) pointer_ = a.position;
        return;
    }
    case K::TouchUp:
    case K::TouchCancel: {
        TouchRecord* t = FindLive(a.device, a.finger);
        if (!t) return;
        if (a.kind == K::TouchUp && a.hasPosition) {
            t->touch.deltaPosition += a.position - t->touch.position;
            t->touch.position = a.position;
        }
        EndTouch(*t, a.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled);
        return;
    }
    case K::KeyDown:
        if (a.key[0] == '\0' || HasKey(keysHeld_, a.key)) return;
        keysHeld_.emplace_back(a.key);
        keysDown_.emplace_back(a.key);
        return;
    case K::KeyUp:
        if (!HasKey(keysHeld_, a.key)) return;
        RemoveKey(keysHeld_, a.key);
        keysUp_.emplace_back(a.key);
        return;
    case K::CancelAll:
        for (TouchRecord& t : touches_)
            if (Live(t.touch)) EndTouch(t, TouchPhase::Canceled);
        for (int b = 0; b < 3; ++b) {
            // Marks the held buttons before letting go, so a press later in this frame waits for
            // the next one. The keys get the same effect from keysUp_.
            if (mouseHeld_[b]) mouseChanged_[b] = true;
            mouseHeld_[b] = false;
        }
        for (const std::string& k : keysHeld_) keysUp_.push_back(k);
        keysHeld_.clear();
        return;
    }
}

void InputFeed::Publish() {
    Input::State& s = Input::MutableState();
    for (int b = 0; b < 3; ++b) {
        // Button 0 is held by the mouse or the primary touch, so lifting one while the other holds
        // gives no release edge.
        const bool now = mouseHeld_[b] || (b == 0 && touchHeld_);
        s.buttons[b] = now;
        s.buttonsDown[b] = now && !startHeld_[b];
        s.buttonsUp[b] = !now && startHeld_[b];
    }
    s.mouse = pointer_;
    s.touches.resize(touches_.size());
    for (std::size_t i = 0; i < touches_.size(); ++i) s.touches[i] = touches_[i].touch;
    s.keysHeld = keysHeld_;
    s.keysDown = keysDown_;
    PublishSampled(s);
}

void InputFeed::PublishSampled(Input::State& s) {
    const auto steps = static_cast<std::int64_t>(Time::physicsStepCount());
    const auto seen = [steps](std::int64_t stamp) { return steps > stamp; };
    // While game time stands still no step runs, and none must later take what was pressed
    // meanwhile for a press of its own time (a paused run's resume tap would swing the saw): a
    // press no step has seen by then is dropped, the button reading up for the steps until it is
    // let go. A release of a press the steps did see still reaches them.
    const bool still = Time::standsStill();

    // Buttons: the frames' changes, one per physics step that has seen the one before. A full press
    // and release still waiting behind another pair are dropped, so that a frame rate above the
    // step rate does not queue up taps.
    for (int b = 0; b < 3; ++b) {
        if (!s.buttons[b]) dropped_[b] = false;
        else if (still && !sampledHeld_[b]) dropped_[b] = true;
        const bool held = s.buttons[b] && !dropped_[b];
        if (still) {
            pendingToggles_[b] = held != sampledHeld_[b] ? 1 : 0;
        } else if (held != lastPublishedHeld_[b]) {
            if (++pendingToggles_[b] > 2) pendingToggles_[b] -= 2;
        }
        lastPublishedHeld_[b] = held;
        if (pendingToggles_[b] > 0 && seen(sampledStamp_[b])) {
            sampledHeld_[b] = !sampledHeld_[b];
            --pendingToggles_[b];
            sampledStamp_[b] = steps;
        }
        s.sampledButtons[b] = sampledHeld_[b];
    }

    // Touches: a touch reports Began until a step has seen it and its end until a step has seen
    // that; only then does it leave the list. A touch that begins while time stands still, or that
    // no step has seen begin by then, is left out of the steps' list for the rest of its life.
    sampled_.erase(
        std::remove_if(sampled_.begin(), sampled_.end(), [&](const SampledTouch& t) { return !Live(t.touch) && seen(t.stamp); }),
        sampled_.end());
    for (const TouchRecord& r : touches_) {
        auto it = std::find_if(sampled_.begin(), sampled_.end(), [&](const SampledTouch& t) { return t.serial == r.serial; });
        if (it == sampled_.end()) {
            SampledTouch t;
            t.touch = r.touch;
            t.touch.phase = TouchPhase::Began;
            t.serial = r.serial;
            t.stamp = steps;
            t.dropped = still;
            sampled_.push_back(t);
            it = sampled_.end() - 1;
        }
        SampledTouch& t = *it;
        if (still && t.touch.phase == TouchPhase::Began && !seen(t.stamp)) t.dropped = true;
        if (t.dropped) {
            // Gone with its record; until then nobody sees it.
            t.touch = r.touch;
            t.stamp = -1;
            continue;
        }
        if (!Live(t.touch) || t.endPending) continue;
        if (!Live(r.touch)) {
            t.endPending = true;
            t.end = r.touch;
        } else if (t.touch.phase == TouchPhase::Began && !seen(t.stamp)) {
            t.touch.position = r.touch.position; // still beginning for the steps
        } else {
            t.touch = r.touch;
            if (t.touch.phase == TouchPhase::Began) t.stamp = steps;
        }
    }
    std::size_t shown = 0;
    for (SampledTouch& t : sampled_) {
        if (t.endPending && seen(t.stamp)) {
            t.touch = t.end;
            t.stamp = steps;
            t.endPending = false;
        }
        shown += t.dropped ? 0 : 1;
    }
    s.sampledTouches.resize(shown);
    for (std::size_t i = 0, j = 0; i < sampled_.size(); ++i)
        if (!sampled_[i].dropped) s.sampledTouches[j++] = sampled_[i].touch;
}

} // namespace platform
