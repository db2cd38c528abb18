/*
 * Bundles a mixer and three of its groups as raw pointers, so they can be passed around and
 * serialized as one value.
 */
#pragma once
// A mixer together with its master, ambience and effects groups.
#include "platform/audio/AudioMixer.h"
#include "platform/audio/MixerGroup.h"
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Audio {

class AudioChannels {
    ZINTOR_REFLECT_PLAIN(AudioChannels)
public:
    AudioChannels() = default;
    // Copies just the addresses: the mixer and the groups must outlive this object.
    AudioChannels(platform::AudioMixer* mixer, const platform::MixerGroup* master, const platform::MixerGroup* ambience,
                  const platform::MixerGroup* effects);

    platform::AudioMixer* Mixer = nullptr;
    const platform::MixerGroup* Master = nullptr;
    const platform::MixerGroup* Ambience = nullptr;
    const platform::MixerGroup* Effects = nullptr;
};

} // namespace PlenkLibrary::Audio
