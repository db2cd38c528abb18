#pragma once
// A component that plays a clip through a mixer group.
//
// Heard gain = volume × the linear gain of the output group and of every group above it
// (MixerGroup::effectiveGain; -80 dB and below is silence); no output group: volume alone.
// Volume, pitch and loop may change while the clip plays; the change is heard from that frame on.
// Changing `clip` takes effect at the next Play().
//
// Play() starts the clip from its beginning (again, when it already plays). It needs the component
// enabled on an active object, and a clip; otherwise it warns and does nothing. Disabling the
// component, deactivating its object or destroying it stops the sound. With `playOnEnable` the clip
// starts whenever the component becomes enabled (also when it is created enabled).
//
// With a sound device the clip plays on a pooled OpenAL source; without one (the `none` back end,
// a device that failed to open, or no audio subsystem at all) it "plays" silently for its length ÷
// pitch of unscaled time, looping ones until stopped, so the game behaves the same with or without
// sound.
#include "platform/core/Component.h"

namespace platform {

class AudioClip;
class MixerGroup;
class AudioSubsystem;

class AudioSource final : public Component {
    ZINTOR_REFLECT(AudioSource)
public:
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 16.f;

    const AudioClip* clip = nullptr;
    const MixerGroup* outputAudioMixerGroup = nullptr;
    float volume = 1.f; // linear, 0 and up (negative counts as 0)
    float pitch = 1.f; // playback speed, clamped to kMinPitch..kMaxPitch
    bool loop = false;
    bool playOnEnable = false;

    AudioSource() = default;
    ~AudioSource() override;

    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds into the playing clip (0 when stopped).
    float time() const;

    // volume × the gain of the output group chain, as it is heard now.
    float EffectiveGain() const;
    float EffectivePitch() const;

protected:
    void EngineEnable() override;
    void EngineDisable() override;
    void EngineDestroy() override;

private:
    friend class AudioSubsystem;

    // The silent clock: the clip position `position_` (seconds, pitch included) at unscaled time
    // `since_`, moving at `rate_` clip seconds per second; `looping_` wraps it.
    double PositionAt(double now) const;
    bool SilentPlaying(double now) const;
    void Rebase(double now) const; // takes up the current pitch and loop from now on

    AudioSubsystem* system_ = nullptr; // the subsystem the current play is registered with
    const AudioClip* playing_ = nullptr; // the clip of the current play (identity only); nullptr when stopped
    double length_ = 0; // its length in seconds
    int voice_ = -1; // pooled device source, -1: playing silently
    int activeIndex_ = -1; // place in the subsystem's list of playing sources
    mutable double since_ = 0, position_ = 0;
    mutable float rate_ = 1.f;
    mutable bool looping_ = false;
    bool waitsForClip_ = false; // started silently while its clip's file was still on its way
    float appliedGain_ = -1.f, appliedPitch_ = 1.f;
};

} // namespace platform
