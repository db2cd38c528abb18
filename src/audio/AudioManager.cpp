/*
 * Sets up the game's sound on creation and routes what the samplers play. OnCreate claims the
 * singleton slot, and only the component that gets it runs Initialize, which checks the scene
 * data, then builds the source pool, the groups and the sampler list, and installs the manager as
 * the samplers' output. OnStart then prepares the samplers, loads the settings and starts the
 * ambient bed, so it relies on Initialize having run. From there a sampler asks the output for a
 * source through TakeSource, which draws on the pool. OnDestroy withdraws the output again.
 */
#include "audio/AudioManager.h"

#include <stdexcept>
#include <string>

#include "library/Extensions/MemberFilter.h"
#include "library/Extensions/ObjectExt.h"
#include "library/Singleton.h"
#include "platform/core/SceneObject.h"
#include "platform/store/PreferenceStore.h"

using PlenkLibrary::Audio::AudioGroup;
using PlenkLibrary::Audio::AudioSampler;

platform::Ref<AudioManager>& AudioManager::instance() { return PlenkLibrary::Singleton<AudioManager>::Slot(); }

void AudioManager::DescribeType(platform::TypeBuilder<AudioManager>& t) {
    using Get = const AudioGroup& (AudioManager::*)() const;
    // Master, Ambience and Effects each have a const and a non-const overload, so the cast to Get
    // picks the const one; without it the member pointer would be ambiguous.
    t.Base<platform::Behaviour>()
        .Field("gameplay", &AudioManager::gameplay)
        .Field("ui", &AudioManager::ui)
        .Field("ambientBed", &AudioManager::ambientBed)
        .Field("MasterMixer", &AudioManager::MasterMixer)
        .Property("Master", static_cast<Get>(&AudioManager::Master))
        .Property("Ambience", static_cast<Get>(&AudioManager::Ambience))
        .Property("Effects", static_cast<Get>(&AudioManager::Effects))
        .PrivateField("masterMixerGroup", &AudioManager::masterMixerGroup, true)
        .PrivateField("ambienceMixerGroup", &AudioManager::ambienceMixerGroup, true)
        .PrivateField("effectsMixerGroup", &AudioManager::effectsMixerGroup, true)
        .Field("templateObject", &AudioManager::templateObject)
        .Required()
        .TemplateWith("AudioSource")
        .Method("SaveSettings", &AudioManager::SaveSettings)
        .Method("LoadSettings", &AudioManager::LoadSettings);
}

namespace {
// Turns an empty slot into an exception, so the static Gameplay() and Ui() can return references
// without a null case for their callers.
AudioManager& RequireManager() {
    AudioManager* manager = AudioManager::Instance();
    if (manager == nullptr) throw platform::MissingObjectError("there is no AudioManager in the scene");
    return *manager;
}
} // namespace

::Gameplay& AudioManager::Gameplay() { return RequireManager().gameplay; }

::Ui& AudioManager::Ui() { return RequireManager().ui; }

// Shared by all six group getters. The non-const ones cast the const away from its result, which
// is allowed because the unique_ptr members point to non-const groups.
const AudioGroup& AudioManager::Group(const std::unique_ptr<AudioGroup>& g) const {
    if (!g) throw std::logic_error("the audio manager builds its groups on creation; it has none yet");
    return *g;
}

AudioGroup& AudioManager::Master() { return const_cast<AudioGroup&>(Group(master)); }
const AudioGroup& AudioManager::Master() const { return Group(master); }
AudioGroup& AudioManager::Ambience() { return const_cast<AudioGroup&>(Group(ambience)); }
const AudioGroup& AudioManager::Ambience() const { return Group(ambience); }
AudioGroup& AudioManager::Effects() { return const_cast<AudioGroup&>(Group(effects)); }
const AudioGroup& AudioManager::Effects() const { return Group(effects); }

PlenkLibrary::TemplatePool<platform::AudioSource>& AudioManager::Sources() {
    if (!sources) throw std::logic_error("the audio manager builds its pool of sources on creation; it has none yet");
    return *sources;
}

void AudioManager::OnCreate() {
    // A manager that does not get the slot stops here: it has no pool, groups or sampler list, so
    // its group getters and Sources() throw std::logic_error.
    if (!PlenkLibrary::Singleton<AudioManager>::AssignOnAwake(this, instance())) return;
    Initialize();
}

void AudioManager::Initialize() {
    // Scene data the manager cannot do without, named so that a broken scene says what is missing.
    const auto require = [this](const void* field, const char* name) {
        if (field == nullptr)
            throw std::invalid_argument("the AudioManager on " + gameObject().Path() + " needs its " + name + " set");
    };
    // The checks come before anything is built, so a missing field throws while the pool, the
    // groups and the samplers' output are still untouched.
    require(MasterMixer, "MasterMixer");
    require(masterMixerGroup, "masterMixerGroup");
    require(ambienceMixerGroup, "ambienceMixerGroup");
    require(effectsMixerGroup, "effectsMixerGroup");
    require(templateObject, "templateObject");
    // The predicate tells the pool which sources it may hand out again: a source counts as free as
    // soon as it is not playing, so nobody has to return one.
    sources = std::make_unique<PlenkLibrary::TemplatePool<platform::AudioSource>>(
        gameObject(), templateObject, kPreloadedSources, [](platform::AudioSource& source) { return !source.IsPlaying(); });
    master = std::make_unique<AudioGroup>(MasterMixer, masterMixerGroup);
    ambience = std::make_unique<AudioGroup>(MasterMixer, ambienceMixerGroup);
    effects = std::make_unique<AudioGroup>(MasterMixer, effectsMixerGroup);
    // The public groups this class declares, in declaration order: Master, Ambience, Effects.
    audioGroups.clear();
    // The three groups must exist by now, because their getters throw while a group is null. The
    // list holds plain pointers; the unique_ptr members keep ownership.
    for (AudioGroup* group : PlenkLibrary::Extensions::ObjectExt::GetTypeValues<AudioGroup>(
             *this, PlenkLibrary::Extensions::MemberFilter::PublicInstanceDeclaredOnly()))
        if (group != nullptr) audioGroups.push_back(group);
    // These point into this component's own fields. A sampler added to Gameplay or Ui has to be
    // listed here too, or UpdateSamplers will not initialize it.
    samplers = {&gameplay.SteelImpact, &gameplay.WoodImpact, &gameplay.NearMiss, &gameplay.Swing, &gameplay.Death, &ui.Click,
                &ui.Purchase,          &ui.NewBest,          &ui.IgnoredTap,     &ambientBed};
    AudioSampler::SetOutput(this);
}

void AudioManager::OnStart() {
    // Without this check a manager outside the slot would start its own ambient bed on top of the
    // first one's.
    if (instance().raw() != this) return;
    UpdateSamplers();
    LoadSettings();
    if (!ambientBed.audioClips.empty()) ambientBed.PlayAmbience();
}

void AudioManager::OnDestroy() {
    // Clears the output only if it is still this manager, so destroying a duplicate leaves the
    // active manager's output in place.
    if (AudioSampler::Output() == static_cast<PlenkLibrary::Audio::AudioOutput*>(this)) AudioSampler::SetOutput(nullptr);
}

void AudioManager::UpdateSamplers() {
    for (AudioSampler* sampler : samplers) sampler->Initialize();
}

void AudioManager::LoadSettings() {
    // The list is empty in a manager that never ran Initialize, so loading and saving touch no
    // group there.
    for (AudioGroup* group : audioGroups) group->LoadPrefs();
}

void AudioManager::SaveSettings() {
    for (AudioGroup* group : audioGroups) group->UpdatePrefs();
    platform::PreferenceStore::Current().Flush();
}

platform::AudioSource& AudioManager::TakeSource() { return Sources().Get(); }
