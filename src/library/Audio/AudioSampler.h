#pragma once
// One sound event: a set of clips of which each play picks one at random (the library's shared
// generator), played on a pooled audio source at volume 1 ± volumeMedian and pitch 1 ± pitchMedian
// (the platform's random source), where the medians are half the random widths, set by
// Initialize before first use.
//
// Sources come from the game's audio manager, which installs itself as the samplers' output when
// it is created (SetOutput); playing with no output installed is a caller error
// (platform::MissingObjectError). A disabled sampler plays nothing, takes no source and returns
// nullptr. Playing a sampler without clips raises std::out_of_range and takes no source.
//
// A sampler marked `ownRandom` draws its clip, volume and pitch from a generator of its own
// instead: playing it leaves the game's shared random sequences where they were, so a sound added
// around the game (an ambient bed, a fanfare) does not change how a seeded run plays.
#include <vector>

#include "library/Extensions/PseudoRandom.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixerGroup.h"
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Audio {

// Where samplers take their sources from and which groups Play and PlayAmbience use.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // A free source from the pool (a new one when none is free).
    virtual platform::AudioSource& TakeSource() = 0;
    virtual const platform::MixerGroup* EffectsMixerGroup() const = 0;
    virtual const platform::MixerGroup* AmbienceMixerGroup() const = 0;
};

class AudioSampler {
    ZINTOR_REFLECT_PLAIN(AudioSampler)
public:
    // Full width of the random volume variation (0 to 0.5).
    float randomVolume = 0.f;
    // Full width of the random pitch variation (0 to 0.5).
    float randomPitch = 0.f;
    bool loop = false;
    // A disabled sampler plays nothing.
    bool enabled = true;
    // Draws from its own generator rather than the shared ones.
    bool ownRandom = false;
    // The clips to choose from.
    std::vector<const platform::AudioClip*> audioClips;

    // Sets the two half-widths from the widths.
    void Initialize();

    // Plays on the effects group: the call every caller uses.
    platform::AudioSource* Play();
    // Plays on the ambience group.
    platform::AudioSource* PlayAmbience();
    // Plays on the given group (nullptr: no group, the source's own volume alone).
    platform::AudioSource* Play(const platform::MixerGroup* mixerGroup);
    platform::AudioSource* PlayInlined(const platform::MixerGroup* mixerGroup);

    float VolumeMedian() const { return volumeMedian; }
    float PitchMedian() const { return pitchMedian; }

    // The output every sampler plays through (nullptr uninstalls).
    static void SetOutput(AudioOutput* output);
    static AudioOutput* Output();

private:
    float Uniform(float halfWidth);

    float volumeMedian = 0.f;
    float pitchMedian = 0.f;
    Extensions::PseudoRandom ownGenerator{kOwnSeed};
    static constexpr int kOwnSeed = 0x5A3D;
};

} // namespace PlenkLibrary::Audio
