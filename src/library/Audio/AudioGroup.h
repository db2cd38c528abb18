#pragma once
// One group of the audio mixer as the game sees it: a volume in decibels and a mute flag that drive
// the mixer's exposed parameter named like the group, both kept in the preference store under
// "AudioGroup." + group name + ".Mute" (integer, 1 = muted) and ".Volume" (float, decibels).
// There is no conversion between a volume scale and decibels: the value is the mixer parameter.
// Muted, the parameter sits at MinimumDb (silence); the volume is kept and comes back on unmute.
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/MixerGroup.h"
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Audio {

class AudioGroup {
    ZINTOR_REFLECT_PLAIN(AudioGroup)
public:
    static constexpr float MinimumDb = -80.f;
    static constexpr float MuteDb = -20.f;
    static constexpr float MaxDb = 20.f;

    // The mixer whose parameters the group drives, and the group itself. Both are needed
    // (std::invalid_argument when either is missing).
    AudioGroup(platform::AudioMixer* master, const platform::MixerGroup* mixer);
    // A group connected to no mixer (for reflection): driving it is refused (std::logic_error).
    AudioGroup() = default;

    platform::AudioMixer* Master = nullptr;
    const platform::MixerGroup* Mixer = nullptr;

    float Volume() const { return volume; }
    // Stores the volume; drives the parameter unless muted.
    void SetVolume(float volume);
    bool Muted() const { return mute; }
    // Stores the flag; muted drives the parameter to MinimumDb, unmuted back to the volume.
    void SetMuted(bool muted);

    // Sets the mixer parameter named like the group to `volume`, directly (mute and the stored
    // volume are left alone).
    void SetMixerVolume(float volume);

    // Writes the mute entry, then the volume entry, to the current preference store.
    void UpdatePrefs() const;
    // Reads them back (missing keys: unmuted, 0 dB; muted only for a stored 1; a volume outside
    // MinimumDb..MaxDb reads as 0 dB, with one warning) and drives the mixer: MinimumDb when muted,
    // else the stored volume.
    void LoadPrefs();

    const std::string& MuteKey() const { return muteKey; }
    const std::string& VolumeKey() const { return volumeKey; }

private:
    float volume = 0.f;
    bool mute = false;
    std::string muteKey;
    std::string volumeKey;
};

} // namespace PlenkLibrary::Audio
