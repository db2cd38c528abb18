#pragma once
// Plays named animation states: keyframed tracks of local position, local scale, local rotation
// (Euler degrees) or colour alpha, each on the animator's object or on a child found by path
// ("Icon", "Panel/Title"). States are data, so scene files describe them:
//
//   - type: Animator
//     defaultState: Idle            # played whenever the animator is enabled ("" for none)
//     states:
//       - name: ScalePop
//         tracks:
//           - property: LocalScale
//             keys: [{time: 0, value: [1, 1, 1]}, {time: 0.1, value: [1.3, 1.3, 1]}, {time: 0.25, value: [1, 1, 1]}]
//           - path: Label
//             property: ColorAlpha
//             keys: [{time: 0, alpha: 1}, {time: 0.25, alpha: 0}]
//
// Values between keys are linear; before the first key a track holds the first value, after the
// last the last. A state lasts until its latest key; a looping state starts over then. Colour
// alpha tracks read their keys' `alpha` and drive the Tintable (sprite, text, image) on the target;
// the other tracks read `value`.
// The clones of a template share its states (a SharedList): code that changes an animator's
// states at run time edits them through `states.Edit()`, which changes that animator's alone.
// Play(name) and Play(StateId(name)) start a state from its start at once, on layer 0 (the only
// layer). The animator advances in its OnUpdate by scaled time (or unscaled, if asked).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/SmallVector.h"
#include "platform/reflect/SharedList.h"

namespace platform {

class Tintable;

enum class AnimatedProperty : std::uint8_t { LocalPosition, LocalScale, LocalRotation, ColorAlpha };
void DescribeType(TypeBuilder<AnimatedProperty>& t);

class AnimationKey {
    ZINTOR_REFLECT_PLAIN(AnimationKey)
public:
    float time = 0.f; // seconds from the state's start
    glm::vec3 value{0.f};
    float alpha = 1.f;
};

class AnimationTrack {
    ZINTOR_REFLECT_PLAIN(AnimationTrack)
public:
    std::string path; // "" for the animator's own object
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::vector<AnimationKey> keys; // by time

    // The value (x, y, z) and alpha (w) at a time. Keys need not be written in order: they are
    // sorted when the state is played.
    glm::vec4 Sample(float t) const;
    float length() const;
};

class AnimatorState {
    ZINTOR_REFLECT_PLAIN(AnimatorState)
public:
    std::string name;
    bool loop = false;
    float speed = 1.f;
    std::vector<AnimationTrack> tracks;

    // Seconds: the latest key of any track.
    float length() const;
};

class Animator : public Behaviour {
    ZINTOR_REFLECT(Animator)
public:
    SharedList<AnimatorState> states;
    std::string defaultState;
    bool unscaledTime = false;
    float speed = 1.f;

    // A stable hash of a state name (32-bit FNV-1a), the same in every run.
    static std::int32_t StateId(std::string_view name);

    // Starts the state from `normalizedTime` (0: its start) and applies its pose at once. An unknown
    // state changes nothing, logs a warning and returns false. Only layer 0 exists; other layers
    // are refused the same way.
    bool Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.f);
    bool Play(std::int32_t stateId, int layer = 0, float normalizedTime = 0.f);
    // Leaves every animated value where it is.
    void Stop();

    bool HasState(std::string_view stateName) const;
    bool HasState(std::int32_t stateId) const;
    bool isPlaying() const { return current_ >= 0 && playing_; }
    // The state playing or last played; empty when none.
    const AnimatorState* currentState() const;
    // Seconds into the current state.
    float currentTime() const { return time_; }

    // Advances the current state by `seconds` and applies it (the frame update does this).
    void Advance(float seconds);

    void OnEnable() override;
    void OnUpdate() override;

private:
    struct Binding {
        Transform* transform = nullptr; // nullptr: the target is missing
        Ref<SceneObject> object;
        Tintable* tint = nullptr;
        Ref<Component> tintComponent;
    };
    bool Start(int index, float normalizedTime);
    void Bind(int index);
    void Apply();
    int Find(std::int32_t id) const;
    // Played by method binding from scene events.
    void PlayByName(std::string stateName);

    int current_ = -1;
    bool playing_ = false;
    float time_ = 0.f;
    // The targets of the state last played, per track; held in place for states of up to 8 tracks,
    // so that playing allocates nothing.
    SmallVector<Binding, 8> bindings_;
    const AnimatorState* boundState_ = nullptr;
};

} // namespace platform
