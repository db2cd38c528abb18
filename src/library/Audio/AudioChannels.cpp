/*
 * Describes a serializable bundle of one mixer and three mixer groups, so that scene data can fill
 * it in by field name; the constructor copies the pointers as given and accepts null for each.
 */
#include "library/Audio/AudioChannels.h"

namespace PlenkLibrary::Audio {

void AudioChannels::DescribeType(platform::TypeBuilder<AudioChannels>& t) {
    t.Flags(platform::TypeFlag::Serializable)
        .Field("Mixer", &AudioChannels::Mixer)
        .Field("Master", &AudioChannels::Master)
        .Field("Ambience", &AudioChannels::Ambience)
        .Field("Effects", &AudioChannels::Effects);
}

AudioChannels::AudioChannels(platform::AudioMixer* mixer, const platform::MixerGroup* master,
                             const platform::MixerGroup* ambience, const platform::MixerGroup* effects)
    : Mixer(mixer), Master(master), Ambience(ambience), Effects(effects) {}

} // namespace PlenkLibrary::Audio
