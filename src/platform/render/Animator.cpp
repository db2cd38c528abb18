/*
 * Plays one keyframed state at a time and writes the sampled values to transforms and tint
 * colours. Both Play overloads look up a state index and hand it to Start, which sorts keys, binds
 * targets, sets the time and applies the first pose through Advance; OnUpdate then calls Advance
 * while the state plays. Sampling relies on the sorted keys, and bindings_ runs parallel to the
 * state's tracks, index for index.
 */
#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Tintable.h"

namespace platform {

// These strings are the spellings scene data uses, so renaming one breaks files that hold it.
void DescribeType(TypeBuilder<AnimatedProperty>& t) {
    t.Value("LocalPosition", AnimatedProperty::LocalPosition)
        .Value("LocalScale", AnimatedProperty::LocalScale)
        .Value("LocalRotation", AnimatedProperty::LocalRotation)
        .Value("ColorAlpha", AnimatedProperty::ColorAlpha);
}

void AnimationKey::DescribeType(TypeBuilder<AnimationKey>& t) {
    t.Module(TypeModule::Platform).Flags(TypeFlag::Serializable);
    t.Field("time", &AnimationKey::time).Field("value", &AnimationKey::value).Field("alpha", &AnimationKey::alpha);
}

void AnimationTrack::DescribeType(TypeBuilder<AnimationTrack>& t) {
    t.Module(TypeModule::Platform).Flags(TypeFlag::Serializable);
    t.Field("path", &AnimationTrack::path).Field("property", &AnimationTrack::property).Field("keys", &AnimationTrack::keys);
}

void AnimatorState::DescribeType(TypeBuilder<AnimatorState>& t) {
    t.Module(TypeModule::Platform).Flags(TypeFlag::Serializable);
    t.Field("name", &AnimatorState::name)
        .Field("loop", &AnimatorState::loop)
        .Field("speed", &AnimatorState::speed)
        .Field("tracks", &AnimatorState::tracks);
}

void Animator::DescribeType(TypeBuilder<Animator>& t) {
    t.Base<Behaviour>().Module(TypeModule::Platform);
    t.Field("states", &Animator::states)
        .Field("defaultState", &Animator::defaultState)
        .Field("unscaledTime", &Animator::unscaledTime)
        .Field("speed", &Animator::speed);
    // A call to "Play" by name lands in PlayByName, which takes only the state name and drops the
    // bool result.
    t.Method("Play", &Animator::PlayByName);
    t.Method("Stop", &Animator::Stop);
}

// Needs keys in ascending time. Halfway between keys at 0.1 (1.3) and 0.25 (1), t = 0.175 gives f
// = 0.5 and the value 1.15. Two keys at the same time make a jump: at exactly that time the
// earlier one counts, just after it the later one.
glm::vec4 AnimationTrack::Sample(float t) const {
    auto of = [](const AnimationKey& k) { return glm::vec4(k.value, k.alpha); };
    if (keys.empty()) return glm::vec4(0.f, 0.f, 0.f, 1.f);
    if (t <= keys.front().time) return of(keys.front());
    if (t >= keys.back().time) return of(keys.back());
    // Few keys per track: a straight walk is the fastest search.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const AnimationKey& b = keys[i];
        if (t <= b.time) {
            const AnimationKey& a = keys[i - 1];
            const float span = b.time - a.time;
            const float f = span > 0.f ? (t - a.time) / span : 1.f;
            return of(a) + (of(b) - of(a)) * f;
        }
    }
    // Reached with sorted keys only when t is NaN, for which every comparison above is false.
    return of(keys.back());
}

float AnimationTrack::length() const { return keys.empty() ? 0.f : keys.back().time; }

// Scans every key rather than each track's last, so the result does not depend on key order.
float AnimatorState::length() const {
    float l = 0.f;
    for (const AnimationTrack& tr : tracks)
        for (const AnimationKey& k : tr.keys) l = std::max(l, k.time);
    return l;
}

std::int32_t Animator::StateId(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        // The cast keeps bytes above 127 from being sign-extended, which would change the hash
        // where char is signed.
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

// Returns an index into states, or -1. When two states share a name, the first one wins.
int Animator::Find(std::int32_t id) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (StateId(states[i].name) == id) return static_cast<int>(i);
    return -1;
}

bool Animator::HasState(std::string_view stateName) const { return Find(StateId(stateName)) >= 0; }
bool Animator::HasState(std::int32_t stateId) const { return Find(stateId) >= 0; }

// The index is checked again because states can shrink after a state was started.
const AnimatorState* Animator::currentState() const {
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? &states[current_] : nullptr;
}

bool Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer != 0) {
        Log::Warning("Animator on '{}': there is only layer 0, not {}", gameObject().Path(), layer);
        return false;
    }
    const int i = Find(StateId(stateName));
    if (i < 0) {
        Log::Warning("Animator on '{}' has no state '{}'", gameObject().Path(), stateName);
        return false;
    }
    return Start(i, normalizedTime);
}

bool Animator::Play(std::int32_t stateId, int layer, float normalizedTime) {
    if (layer != 0) {
        Log::Warning("Animator on '{}': there is only layer 0, not {}", gameObject().Path(), layer);
        return false;
    }
    const int i = Find(stateId);
    if (i < 0) {
        Log::Warning("Animator on '{}' has no state with id {}", gameObject().Path(), stateId);
        return false;
    }
    return Start(i, normalizedTime);
}

void Animator::PlayByName(std::string stateName) { Play(std::string_view(stateName)); }

void Animator::Stop() { playing_ = false; }

bool Animator::Start(int index, float normalizedTime) {
    // Keys written out of order are sorted before the state plays, in this animator's own copy of
    // the states (the template's and the other clones' stay as they are).
    auto byTime = [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; };
    // Checked through read-only access first, so that Edit() is called, and sharing with other
    // clones given up, only when some track really is out of order.
    bool sorted = true;
    for (const AnimationTrack& tr : states[index].tracks)
        sorted = sorted && std::is_sorted(tr.keys.begin(), tr.keys.end(), byTime);
    // The stable sort keeps keys with equal times in their written order, which decides the
    // direction of a jump.
    if (!sorted)
        for (AnimationTrack& tr : states.Edit()[index].tracks)
            if (!std::is_sorted(tr.keys.begin(), tr.keys.end(), byTime)) std::stable_sort(tr.keys.begin(), tr.keys.end(), byTime);
    // Taken after the sort, because Edit() can give this animator its own copy of the states at
    // another address.
    const AnimatorState& s = states[index];
    Bind(index);
    current_ = index;
    playing_ = true;
    const float len = s.length();
    // A fraction of the length: 0.5 of a 0.25 second state starts at 0.125. Negative, infinite and
    // NaN input starts at 0.
    time_ = std::isfinite(normalizedTime) ? std::max(0.f, normalizedTime) * len : 0.f;
    // A zero step shows the pose now and wraps or ends an out-of-range start. It needs current_
    // and playing_ set first. A state of zero length ends here already, though Play still returns
    // true.
    Advance(0.f);
    return true;
}

// Finds each track's target once, so that frames need no path search. A missing target leaves its
// entry with a null transform, which Apply skips.
void Animator::Bind(int index) {
    const AnimatorState& s = states[index];
    bool fresh = boundState_ == &s && bindings_.size() == s.tracks.size();
    // Only targets that were found can go stale. A missing one does not force a new search, so
    // replaying the same state does not repeat the warning.
    for (const Binding& x : bindings_)
        if (x.transform && (!x.object.alive() || (x.tint && !x.tintComponent.alive()))) fresh = false;
    if (fresh) return;
    bindings_.clear();
    bindings_.resize(s.tracks.size());
    boundState_ = &s;
    for (std::size_t i = 0; i < s.tracks.size(); ++i) {
        const AnimationTrack& tr = s.tracks[i];
        Transform* t = tr.path.empty() ? &transform() : transform().Find(tr.path);
        if (!t) {
            Log::Warning("Animator on '{}': state '{}' animates '{}', which is not there", gameObject().Path(), s.name, tr.path);
            continue;
        }
        Binding& b = bindings_[i];
        b.transform = t;
        b.object = Ref<SceneObject>(&t->gameObject());
        if (tr.property == AnimatedProperty::ColorAlpha) {
            // The first live tintable component is taken. Its Ref is kept beside the raw pointer,
            // which cannot tell by itself whether the component still exists.
            for (Component* c : t->gameObject().components())
                if (auto* tint = dynamic_cast<Tintable*>(c); tint && c->IsAlive()) {
                    b.tint = tint;
                    b.tintComponent = Ref<Component>(c);
                    break;
                }
        }
    }
}

void Animator::Advance(float seconds) {
    if (current_ < 0 || !playing_ || current_ >= static_cast<int>(states.size())) return;
    const AnimatorState& s = states[current_];
    const float len = s.length();
    time_ += seconds * s.speed * speed;
    if (time_ >= len) {
        // The remainder carries the overshoot into the next round: 0.3 in a 0.25 second loop
        // becomes 0.05. Zero length is excluded because fmod by zero gives NaN.
        if (s.loop && len > 0.f) time_ = std::fmod(time_, len);
        else {
            time_ = len;
            playing_ = false; // the final pose is applied below, once
        }
    }
    Apply();
}

void Animator::Apply() {
    const AnimatorState& s = states[current_];
    // The states were changed since the state started: its targets are found again.
    if (boundState_ != &s || bindings_.size() != s.tracks.size()) Bind(current_);
    for (std::size_t i = 0; i < s.tracks.size(); ++i) {
        const Binding& x = bindings_[i];
        // The object's Ref is tested before the raw transform pointer is used, since the target
        // may have been destroyed since binding.
        if (!x.transform || !x.object.alive()) continue;
        const AnimationTrack& tr = s.tracks[i];
        // Without this skip, Sample's zero default would move the target to the origin or scale it
        // to nothing.
        if (tr.keys.empty()) continue;
        const glm::vec4 v = tr.Sample(time_);
        const glm::vec3 xyz(v);
        switch (tr.property) {
        case AnimatedProperty::LocalPosition: x.transform->SetLocalPosition(xyz); break;
        case AnimatedProperty::LocalScale: x.transform->SetLocalScale(xyz); break;
        case AnimatedProperty::LocalRotation: x.transform->SetLocalEulerAngles(xyz); break;
        case AnimatedProperty::ColorAlpha:
            // Starts from the current colour, so a tint set elsewhere during the animation keeps
            // its red, green and blue.
            if (x.tint && x.tintComponent.alive()) x.tint->SetColor(x.tint->color().WithAlpha(v.w));
            break;
        }
    }
}

void Animator::OnEnable() {
    if (!defaultState.empty()) Play(std::string_view(defaultState));
}

void Animator::OnUpdate() {
    if (!isPlaying()) return;
    Advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

} // namespace platform
