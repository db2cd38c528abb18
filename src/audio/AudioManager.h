#pragma once
// The game's sound: the singleton that owns the three mixer groups (master, ambience, effects) with
// their saved settings, a pool of audio sources and the samplers of the saw (Gameplay) and of the
// interface (Ui).
//
// On creation the component that takes the slot builds a pool of 20 sources cloned from
// `templateObject` under its own object (a source is free again once it has stopped playing; with
// none free, the pool clones another), the three groups over MasterMixer, and the list of its
// samplers; it installs itself as the samplers' output. Before its first update it sets the
// samplers' variation widths, loads the saved group settings and starts the ambient bed.
#include <memory>
#include <vector>

#include "audio/Gameplay.h"
#include "audio/Ui.h"
#include "library/Audio/AudioGroup.h"
#include "library/Audio/AudioSampler.h"
#include "library/TemplatePool.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixerGroup.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"

class AudioManager : public platform::Behaviour, public PlenkLibrary::Audio::AudioOutput {
    ZINTOR_REFLECT(AudioManager)
public:
    static constexpr int kPreloadedSources = 20;

    // The saw's samplers; set in the scene.
    ::Gameplay gameplay;
    // The interface's samplers; set in the scene.
    ::Ui ui;
    // A quiet loop on the ambience group, started once the saved settings are loaded (nothing when
    // it has no clips); set in the scene.
    PlenkLibrary::Audio::AudioSampler ambientBed;
    // The mixer whose exposed parameters the groups drive; set in the scene.
    platform::AudioMixer* MasterMixer = nullptr;
    // The template of one pooled audio source (an AudioSource on its root); set in the scene.
    const platform::ObjectTemplate* templateObject = nullptr;

    // The manager, or nullptr when there is none.
    static AudioManager* Instance() { return instance().tryGet(); }
    // The manager's samplers (platform::MissingObjectError when there is no manager).
    static ::Gameplay& Gameplay();
    static ::Ui& Ui();

    // The groups, built on creation (std::logic_error before that).
    PlenkLibrary::Audio::AudioGroup& Master();
    const PlenkLibrary::Audio::AudioGroup& Master() const;
    PlenkLibrary::Audio::AudioGroup& Ambience();
    const PlenkLibrary::Audio::AudioGroup& Ambience() const;
    PlenkLibrary::Audio::AudioGroup& Effects();
    const PlenkLibrary::Audio::AudioGroup& Effects() const;
    // The pool of sources, built on creation (std::logic_error before that).
    PlenkLibrary::TemplatePool<platform::AudioSource>& Sources();

    // Every group's settings into the preference store, then a flush to permanent storage.
    void SaveSettings();
    // Every group's settings back from the preference store.
    void LoadSettings();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    // AudioOutput: where the samplers play.
    platform::AudioSource& TakeSource() override;
    const platform::MixerGroup* EffectsMixerGroup() const override { return effectsMixerGroup; }
    const platform::MixerGroup* AmbienceMixerGroup() const override { return ambienceMixerGroup; }

private:
    void Initialize();
    void UpdateSamplers();
    const PlenkLibrary::Audio::AudioGroup& Group(const std::unique_ptr<PlenkLibrary::Audio::AudioGroup>& g) const;

    std::unique_ptr<PlenkLibrary::Audio::AudioGroup> master;
    std::unique_ptr<PlenkLibrary::Audio::AudioGroup> ambience;
    std::unique_ptr<PlenkLibrary::Audio::AudioGroup> effects;
    std::unique_ptr<PlenkLibrary::TemplatePool<platform::AudioSource>> sources;
    std::vector<PlenkLibrary::Audio::AudioSampler*> samplers;
    const platform::MixerGroup* masterMixerGroup = nullptr;
    const platform::MixerGroup* ambienceMixerGroup = nullptr;
    const platform::MixerGroup* effectsMixerGroup = nullptr;
    std::vector<PlenkLibrary::Audio::AudioGroup*> audioGroups;

    static platform::Ref<AudioManager>& instance(); // this engine run's
};
