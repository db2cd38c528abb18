/*
 * Turns a group's volume and mute flag into one mixer parameter and carries both through the
 * preference store. The setters remember a value before they drive the mixer, so the volume
 * survives a mute. Loading goes through the same muting path before it settles the volume, while
 * saving writes the two entries and leaves the mixer alone.
 */
#include "library/Audio/AudioGroup.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"

namespace PlenkLibrary::Audio {

void AudioGroup::DescribeType(platform::TypeBuilder<AudioGroup>& t) {
    t.Field("Master", &AudioGroup::Master, false)
        .Field("Mixer", &AudioGroup::Mixer, false)
        .Property("Volume", &AudioGroup::Volume, &AudioGroup::SetVolume)
        .Property("Muted", &AudioGroup::Muted, &AudioGroup::SetMuted)
        .Method("UpdatePrefs", &AudioGroup::UpdatePrefs)
        .Method("LoadPrefs", &AudioGroup::LoadPrefs);
}

AudioGroup::AudioGroup(platform::AudioMixer* master, const platform::MixerGroup* mixer) : Master(master), Mixer(mixer) {
    if (master == nullptr) throw std::invalid_argument("AudioGroup needs the audio mixer whose parameters it drives");
    if (mixer == nullptr) throw std::invalid_argument("AudioGroup needs a mixer group");
    // Both keys are fixed here from the group's name, so a group named Effects saves its flag
    // under AudioGroup.Effects.Mute; assigning Mixer later does not change them.
    muteKey = "AudioGroup." + mixer->name() + ".Mute";
    volumeKey = "AudioGroup." + mixer->name() + ".Volume";
}

void AudioGroup::SetMixerVolume(float value) {
    if (Master == nullptr || Mixer == nullptr) throw std::logic_error("the audio group is connected to no mixer");
    Master->SetFloat(Mixer->name(), value);
}

void AudioGroup::SetVolume(float value) {
    volume = value;
    if (!mute) SetMixerVolume(value);
}

void AudioGroup::SetMuted(bool muted) {
    mute = muted;
    SetMixerVolume(muted ? MinimumDb : volume);
}

void AudioGroup::UpdatePrefs() const {
    if (Mixer == nullptr) throw std::logic_error("the audio group is connected to no mixer");
    platform::PreferenceStore& store = platform::PreferenceStore::Current();
    store.SetInt(muteKey, mute ? 1 : 0);
    store.SetFloat(volumeKey, volume);
}

void AudioGroup::LoadPrefs() {
    if (Mixer == nullptr) throw std::logic_error("the audio group is connected to no mixer");
    const platform::PreferenceStore& store = platform::PreferenceStore::Current();
    // Unless the stored flag is 1, this drives the mixer with the old volume for a moment; the
    // last line of the method corrects it.
    SetMuted(store.GetInt(muteKey, 0) == 1);
    volume = store.GetFloat(volumeKey, 0.f);
    // A stored volume the mixer cannot play (infinite, or beyond its range) is a damaged setting.
    if (!(volume >= MinimumDb && volume <= MaxDb)) {
        // NaN lands here too, because it fails both comparisons of the negated range test.
        platform::Log::Warning("the saved volume {} dB of the audio group '{}' is outside {} to {} dB; using 0 dB", volume,
                               Mixer->name(), MinimumDb, MaxDb);
        volume = 0.f;
    }
    if (!mute) SetMixerVolume(volume);
}

} // namespace PlenkLibrary::Audio
