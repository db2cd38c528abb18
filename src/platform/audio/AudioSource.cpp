/*
 * Plays one clip, through the running AudioSubsystem or, without one, on a silent clock of its
 * own. Play either hands the source to the subsystem's Start or fills the clock fields itself.
 * IsPlaying and time ask the device when the source holds a voice; otherwise they work from the
 * position, the time it was taken and the rate. Enabling may start a play; disabling and
 * destroying end it.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSubsystem.h"
#include "platform/audio/MixerGroup.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {
namespace {
// Clip seconds short of the end that still count as the end (clock rounding).
constexpr double kEndEpsilon = 1e-9;
} // namespace

void AudioSource::DescribeType(TypeBuilder<AudioSource>& t) {
    t.Base<Component>().Module(TypeModule::Platform);
    t.Field("clip", &AudioSource::clip)
        .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Property<bool>("isPlaying", &AudioSource::IsPlaying)
        .Property<float>("time", &AudioSource::time)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

// The subsystem lists playing sources by raw pointer, so this one must be taken out before it
// goes.
AudioSource::~AudioSource() { Stop(); }

float AudioSource::EffectiveGain() const {
    const float v = volume > 0.f ? volume : 0.f; // NaN and negatives are silence
    return outputAudioMixerGroup ? v * outputAudioMixerGroup->effectiveGain() : v;
}

float AudioSource::EffectivePitch() const {
    // std::clamp would hand a NaN back, and the clock position would become NaN with it.
    if (std::isnan(pitch)) return 1.f;
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("cannot play the audio source of '{}': the source is disabled or its object is inactive", name());
        return;
    }
    if (!clip) {
        Log::Warning("the audio source of '{}' has no clip to play", name());
        return;
    }
    if (AudioSubsystem* sys = AudioSubsystem::Current()) {
        sys->Start(*this);
        return;
    }
    playing_ = clip;
    length_ = clip->lengthD();
    since_ = Time::unscaledTimeD();
    position_ = 0;
    rate_ = EffectivePitch();
    looping_ = loop;
}

void AudioSource::Stop() {
    if (system_) system_->Stop(*this);
    // The subsystem's Stop gives up the voice and the list place but leaves this pointer to its
    // caller.
    playing_ = nullptr;
}

bool AudioSource::IsPlaying() const {
    if (!playing_) return false;
    if (voice_ >= 0 && system_) return system_->VoicePlaying(*this);
    const double now = Time::unscaledTimeD();
    if (!system_) {
        // No subsystem follows this play frame by frame: take up pitch and loop changes here.
        if (!SilentPlaying(now)) return false;
        // Reached only while the play still runs by its old settings, so turning loop on after the
        // end does not revive it.
        if (EffectivePitch() != rate_ || loop != looping_) Rebase(now);
    }
    return SilentPlaying(now);
}

float AudioSource::time() const {
    if (!IsPlaying()) return 0.f;
    if (voice_ >= 0 && system_) return system_->VoiceTime(*this);
    return static_cast<float>(std::min(PositionAt(Time::unscaledTimeD()), length_));
}

double AudioSource::PositionAt(double now) const {
    // From position 1 at rate 2, two seconds later gives 5; looping over a 4-second clip wraps
    // that to 1. The length test avoids fmod by zero, which is NaN.
    double p = position_ + (now - since_) * rate_;
    if (looping_ && length_ > 0) p = std::fmod(p, length_);
    return p;
}

bool AudioSource::SilentPlaying(double now) const { return playing_ && (looping_ || PositionAt(now) < length_ - kEndEpsilon); }

void AudioSource::Rebase(double now) const {
    // The position must be taken first, while the old start time and rate still hold. After 2
    // seconds at rate 1, a change to pitch 2 stores 2, and one second later the position is 4.
    position_ = PositionAt(now);
    since_ = now;
    rate_ = EffectivePitch();
    looping_ = loop;
}

void AudioSource::EngineEnable() {
    if (playOnEnable) Play();
}

void AudioSource::EngineDisable() { Stop(); }

void AudioSource::EngineDestroy() { Stop(); }

} // namespace platform
