/*
 * Plays a randomly chosen clip on a source taken from the installed output, with varied volume and
 * pitch. The public play calls all end in PlayInlined, which picks the clip, takes a source, fills
 * in its settings and starts it. An output has to be installed before an enabled sampler plays,
 * and Initialize has to follow a change of the widths, since plays read the medians.
 */
#include "library/Audio/AudioSampler.h"

#include <stdexcept>

#include "library/Extensions/RandomExt.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"

namespace PlenkLibrary::Audio {

namespace {
// Where samplers play in this engine run (the audio manager).
struct InstalledOutput {
    AudioOutput* output = nullptr;
};
// Returns a reference to the slot in the current engine context, so that SetOutput can assign
// through it.
AudioOutput*& Installed() { return platform::EngineContext::Current().Get<InstalledOutput>().output; }

AudioOutput& RequireOutput() {
    AudioOutput* installedOutput = Installed();
    if (installedOutput == nullptr)
        throw platform::MissingObjectError("no audio manager is playing sounds: there is none in the scene");
    return *installedOutput;
}
} // namespace

void AudioSampler::DescribeType(platform::TypeBuilder<AudioSampler>& t) {
    t.Flags(platform::TypeFlag::Serializable)
        .PrivateField("volumeMedian", &AudioSampler::volumeMedian)
        .PrivateField("pitchMedian", &AudioSampler::pitchMedian)
        .Field("randomVolume", &AudioSampler::randomVolume)
        .Field("randomPitch", &AudioSampler::randomPitch)
        .Field("loop", &AudioSampler::loop)
        .Field("enabled", &AudioSampler::enabled)
        .Field("ownRandom", &AudioSampler::ownRandom)
        .Field("audioClips", &AudioSampler::audioClips);
}

void AudioSampler::SetOutput(AudioOutput* output) { Installed() = output; }

AudioOutput* AudioSampler::Output() { return Installed(); }

void AudioSampler::Initialize() {
    // A randomVolume of 0.2 gives a median of 0.1, hence plays between 0.9 and 1.1.
    volumeMedian = randomVolume * 0.5f;
    pitchMedian = randomPitch * 0.5f;
}

platform::AudioSource* AudioSampler::Play() {
    // Tested before RequireOutput, so a disabled sampler returns nullptr even with no output
    // installed.
    if (!enabled) return nullptr;
    return Play(RequireOutput().EffectsMixerGroup());
}

platform::AudioSource* AudioSampler::PlayAmbience() {
    if (!enabled) return nullptr;
    return Play(RequireOutput().AmbienceMixerGroup());
}

platform::AudioSource* AudioSampler::Play(const platform::MixerGroup* mixerGroup) { return PlayInlined(mixerGroup); }

float AudioSampler::Uniform(float halfWidth) {
    if (!ownRandom) return platform::Random::Range(-halfWidth, halfWidth);
    // Maps a draw from 0..1 onto -halfWidth..halfWidth: 0.75 with a half-width of 0.1 gives (1.5 -
    // 1) * 0.1 = 0.05.
    return static_cast<float>((ownGenerator.NextDouble() * 2.0 - 1.0) * static_cast<double>(halfWidth));
}

platform::AudioSource* AudioSampler::PlayInlined(const platform::MixerGroup* mixerGroup) {
    // Tested again because Play with an explicit group arrives here unchecked.
    if (!enabled) return nullptr;
    AudioOutput& output = RequireOutput();
    // The clip first: a sampler without clips raises std::out_of_range before it takes a source.
    const platform::AudioClip* clip = nullptr;
    if (ownRandom) {
        if (audioClips.empty()) throw std::out_of_range("the sampler has no clips to play");
        clip = audioClips[static_cast<std::size_t>(ownGenerator.Next(0, static_cast<int>(audioClips.size())))];
    } else {
        clip = Extensions::RandomExt::RandomElement(audioClips);
    }
    platform::AudioSource& source = output.TakeSource();
    source.outputAudioMixerGroup = mixerGroup;
    source.clip = clip;
    // Volume is drawn before pitch; swapping the two would change how a seeded run sounds.
    source.volume = 1.f + Uniform(volumeMedian);
    source.pitch = 1.f + Uniform(pitchMedian);
    source.loop = loop;
    source.Play();
    return &source;
}

} // namespace PlenkLibrary::Audio
