// The audio manager: its pool of sources, its three groups with their saved settings, and the
// samplers that play through them.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioManagerTypes.h"
#include "library/Audio/AudioTypes.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSubsystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/store/PreferenceStore.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using PlenkLibrary::Audio::AudioGroup;
using PlenkLibrary::Audio::AudioSampler;

namespace {

// A 440 Hz sine at half amplitude, 8000 samples a second: 0.25 s makes 2000 samples, 5 s makes
// 40000.
std::shared_ptr<platform::AudioClip> Tone(const std::string& name, double seconds) {
    const int rate = 8000;
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / rate));
    return platform::AudioClip::FromFloat(name, std::move(samples), 1, rate);
}

// Reads an exposed mixer parameter in dB. The start value 12345 matches no level the tests expect,
// so a failed read cannot pass for a real volume.
float Parameter(const platform::AudioMixer& mixer, const char* name) {
    float db = 12345.f;
    EXPECT_TRUE(mixer.GetFloat(name, db)) << name;
    return db;
}

// Gives each test a fresh mixer, an in-memory preference store and a template for the pooled
// sources. The audio subsystem is not part of it: a test that plays sounds adds one itself, before
// it calls Manager(). Saved settings are loaded only with the manager's first update, so tests
// step one frame before they look at levels or play.
class AudioManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::AssetDatabase::Get().SetRoot(platform::AssetDatabase::DefaultRoot());
        platform::RegisterAudioTypes();
        PlenkLibrary::Audio::RegisterAudioTypes();
        RegisterGameAudioTypes();
        mixer = platform::AudioMixer::Load(std::string(ZINTOR_SOURCE_DIR) + "/assets/mixer.yaml");
        sourceTemplate.name = "AudioSource";
        sourceTemplate.root.name = "AudioSource";
        sourceTemplate.root.Add<platform::AudioSource>();
        shortClip = Tone("short", 0.25);
        longClip = Tone("long", 5.0);
    }
    void TearDown() override {
        // The engine goes down first, while the store is still alive: the store was made current
        // through a raw pointer, so whatever reaches for it during the shutdown must still find
        // it.
        EngineTest::TearDown();
        store.reset();
    }

    // With the None backend sources still count as playing and end after their clip's length in
    // stepped time, so playback can be tested without a sound device.
    void AddSilentAudio() {
        platform::AudioSettings settings;
        settings.backend = platform::AudioBackend::None;
        engine().AddSubsystem(std::make_unique<platform::AudioSubsystem>(settings));
    }

    // The manager as the scene sets it up: every field written before its creation hook.
    AudioManager& Manager(platform::AudioMixer* withMixer = nullptr) {
        // The groups are looked up in the same mixer that is handed over, so a caller's own mixer
        // brings its own groups.
        platform::AudioMixer* m = withMixer ? withMixer : mixer.get();
        // Starting from an empty template keeps a second call from adding another AudioManager to
        // the same root.
        managerTemplate = platform::ObjectTemplate{};
        managerTemplate.name = "Audio";
        managerTemplate.root.name = "Audio";
        managerTemplate.root.Add<AudioManager>()
            .Set("MasterMixer", m)
            .Set("masterMixerGroup", m->FindGroup("Master"))
            .Set("ambienceMixerGroup", m->FindGroup("Ambience"))
            .Set("effectsMixerGroup", m->FindGroup("Effects"))
            .Set("templateObject", static_cast<const platform::ObjectTemplate*>(&sourceTemplate));
        // The creation hook runs inside Clone, so the pool and the groups exist when this returns.
        return *scene().Clone(managerTemplate).GetComponent<AudioManager>();
    }

    // Member initialisers run before SetUp, so the in-memory store is already current when the
    // engine is set up. Returning the unique_ptr moves ownership only; the pointer given to
    // SetCurrent stays valid.
    std::unique_ptr<platform::PreferenceStore> store = [] {
        auto s = platform::PreferenceStore::InMemory();
        platform::PreferenceStore::SetCurrent(s.get());
        return s;
    }();
    std::unique_ptr<platform::AudioMixer> mixer;
    platform::ObjectTemplate sourceTemplate;
    platform::ObjectTemplate managerTemplate;
    // Samplers hold plain pointers to these clips, so the fixture has to keep them alive for the
    // whole test.
    std::shared_ptr<platform::AudioClip> shortClip, longClip;
};

TEST_F(AudioManagerTest, OnCreationItBuildsItsPoolOfTwentySourcesAndItsThreeGroups) {
    AudioManager& manager = Manager();
    EXPECT_EQ(AudioManager::Instance(), &manager);
    auto& sources = manager.Sources();
    ASSERT_EQ(sources.allObjects.size(), 20u);
    for (const auto& source : sources.allObjects) {
        // Idle sources wait as inactive children of the manager.
        EXPECT_FALSE(source->gameObject().activeSelf());
        EXPECT_EQ(source->transform().parent(), &manager.transform());
    }
    // In a group, Mixer points to the mixer group it controls, while Master points to the whole
    // mixer.
    EXPECT_EQ(manager.Master().Mixer->name(), "Master");
    EXPECT_EQ(manager.Ambience().Mixer->name(), "Ambience");
    EXPECT_EQ(manager.Effects().Mixer->name(), "Effects");
    EXPECT_EQ(manager.Master().Master, mixer.get());
    // The addresses are compared because the static accessors must return the live manager's own
    // sets, not copies.
    EXPECT_EQ(&AudioManager::Gameplay(), &manager.gameplay);
    EXPECT_EQ(&AudioManager::Ui(), &manager.ui);
}

// Everything but effectsMixerGroup is set, so the creation hook has exactly one field to complain
// about.
TEST_F(AudioManagerTest, AManagerMissingItsSceneDataSaysWhichField) {
    platform::ObjectTemplate t;
    t.name = "Audio";
    t.root.name = "Audio";
    t.root.Add<AudioManager>()
        .Set("MasterMixer", mixer.get())
        .Set("masterMixerGroup", mixer->FindGroup("Master"))
        .Set("ambienceMixerGroup", mixer->FindGroup("Ambience"))
        .Set("templateObject", static_cast<const platform::ObjectTemplate*>(&sourceTemplate));
    // A try block instead of EXPECT_THROW, because the message has to name the absent field.
    try {
        scene().Clone(t);
        FAIL() << "accepted a manager without its effects group";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("effectsMixerGroup"), std::string::npos) << e.what();
    }
}

// A group keeps its volume apart from its mute flag; the mixer parameter shows -80 while muted and
// the kept volume otherwise.
TEST_F(AudioManagerTest, MuteDrivesTheParameterToMinus80AndUnmuteBringsTheVolumeBack) {
    AudioGroup master(mixer.get(), mixer->FindGroup("Master"));
    master.SetVolume(5.f);
    EXPECT_EQ(Parameter(*mixer, "Master"), 5.f);
    master.SetMuted(true);
    EXPECT_EQ(Parameter(*mixer, "Master"), -80.f);
    master.SetMuted(false);
    EXPECT_EQ(Parameter(*mixer, "Master"), 5.f);

    // Here the kept volume changes from 5 to -10 while the parameter stays at -80; unmuting must
    // then bring -10, not the 5 from before the mute.
    master.SetMuted(true);
    master.SetVolume(-10.f);
    EXPECT_EQ(Parameter(*mixer, "Master"), -80.f) << "a volume set while muted waits";
    EXPECT_EQ(master.Volume(), -10.f);
    master.SetMuted(false);
    EXPECT_EQ(Parameter(*mixer, "Master"), -10.f);

    // SetMixerVolume bypasses the kept volume: the parameter goes to 3 while Volume() still
    // answers -10.
    master.SetMixerVolume(3.f);
    EXPECT_EQ(Parameter(*mixer, "Master"), 3.f) << "the direct form drives the parameter only";
    EXPECT_EQ(master.Volume(), -10.f);
    EXPECT_EQ(Parameter(*mixer, "Effects"), 0.f) << "other groups untouched";

    // A group needs both the mixer and the mixer group; either one null is refused at
    // construction.
    EXPECT_THROW(AudioGroup(mixer.get(), nullptr), std::invalid_argument);
    EXPECT_THROW(AudioGroup(nullptr, mixer->FindGroup("Master")), std::invalid_argument);
}

TEST_F(AudioManagerTest, SettingsAreKeptUnderTheGroupsNamesAndReadBackStrictly) {
    AudioGroup effects(mixer.get(), mixer->FindGroup("Effects"));
    effects.SetVolume(-6.5f);
    effects.SetMuted(true);
    effects.UpdatePrefs();
    // The fallback -1 equals neither stored value, so an absent key fails the check.
    EXPECT_EQ(store->GetInt("AudioGroup.Effects.Mute", -1), 1);
    EXPECT_EQ(store->GetFloat("AudioGroup.Effects.Volume", -1.f), -6.5f);

    // The first four fields say what is stored, the last two what LoadPrefs must make of it.
    struct Case {
        bool hasMute;
        int mute;
        bool hasVolume;
        float volume;
        bool muted;
        float parameter;
    };
    // Only a stored 1 mutes: 2 counts as unmuted, just like 0. With no keys the group is unmuted
    // at 0 dB, and a mute without a volume still gives -80.
    for (const Case c :
         {Case{true, 1, true, 3.f, true, -80.f}, Case{true, 2, true, 3.f, false, 3.f}, Case{true, 0, true, -12.f, false, -12.f},
          Case{false, 0, false, 0.f, false, 0.f}, Case{true, 1, false, 0.f, true, -80.f}}) {
        store->DeleteAll();
        if (c.hasMute) store->SetInt("AudioGroup.Master.Mute", c.mute);
        if (c.hasVolume) store->SetFloat("AudioGroup.Master.Volume", c.volume);
        // Moves the parameter off every expected level first, so that LoadPrefs has to write it;
        // without this the case with no keys could pass on a leftover 0.
        mixer->SetFloat("Master", 7.f);
        AudioGroup master(mixer.get(), mixer->FindGroup("Master"));
        master.LoadPrefs();
        EXPECT_EQ(master.Muted(), c.muted) << "stored mute " << c.mute;
        EXPECT_EQ(master.Volume(), c.hasVolume ? c.volume : 0.f);
        EXPECT_EQ(Parameter(*mixer, "Master"), c.parameter) << "stored mute " << c.mute;
    }
}

// A stored volume the mixer cannot play reads as the default, with one warning per group.
TEST_F(AudioManagerTest, AStoredVolumeOutsideTheMixersRangeReadsAsTheDefault) {
    // Both infinities, a value just past each end of the range from -80 to 20, and a huge finite
    // one.
    for (const float stored :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 20.5f, -81.f, 1e30f}) {
        SCOPED_TRACE(stored);
        store->DeleteAll();
        store->SetFloat("AudioGroup.Master.Volume", stored);
        // Made anew for each value, so the single warning counted below belongs to this load
        // alone.
        testing_support::LogCapture log;
        AudioGroup master(mixer.get(), mixer->FindGroup("Master"));
        master.LoadPrefs();
        EXPECT_EQ(master.Volume(), 0.f);
        EXPECT_EQ(Parameter(*mixer, "Master"), 0.f);
        EXPECT_EQ(log.At(spdlog::level::warn).size(), 1u);
    }
    // The ends of the range are playable volumes.
    for (const float stored : {-80.f, 20.f}) {
        // Overwrites the out-of-range value the loop above left under the same key.
        store->SetFloat("AudioGroup.Master.Volume", stored);
        AudioGroup master(mixer.get(), mixer->FindGroup("Master"));
        master.LoadPrefs();
        EXPECT_EQ(master.Volume(), stored);
    }
}

// Uses a store on disk, because the point is what a separate reader finds there after
// SaveSettings.
TEST_F(AudioManagerTest, BeforeItsFirstUpdateTheManagerLoadsEveryGroupAndSaveSettingsFlushesThemAll) {
    TempStore saved;
    // Stored before the manager exists, since it reads its settings once the first frame is
    // stepped.
    saved->SetInt("AudioGroup.Ambience.Mute", 1);
    saved->SetFloat("AudioGroup.Effects.Volume", -6.f);
    AudioManager& manager = Manager();
    // Ambience has only a mute and Effects only a volume, so each key must also work without its
    // partner.
    StepFrames(1);
    EXPECT_EQ(Parameter(*mixer, "Master"), 0.f) << "no keys: unmuted at 0 dB";
    EXPECT_EQ(Parameter(*mixer, "Ambience"), -80.f);
    EXPECT_EQ(Parameter(*mixer, "Effects"), -6.f);

    // Changing the mute acts on the mixer; SaveSettings is what must bring the new state into the
    // store.
    manager.Master().SetMuted(true);
    manager.Ambience().SetMuted(false);
    manager.SaveSettings();
    // Read by a second connection before the frame's own commit: the flush has written it.
    platform::PreferenceStore reader(saved.dir());
    EXPECT_EQ(reader.GetInt("AudioGroup.Master.Mute", -1), 1);
    EXPECT_EQ(reader.GetFloat("AudioGroup.Master.Volume", -1.f), 0.f);
    EXPECT_EQ(reader.GetInt("AudioGroup.Ambience.Mute", -1), 0);
    // The Effects group was not touched since loading, yet its volume must still be there after
    // the save.
    EXPECT_EQ(reader.GetFloat("AudioGroup.Effects.Volume", -1.f), -6.f);
    // A clean store shows that the flush left nothing waiting for the frame's commit.
    EXPECT_FALSE(saved->IsDirty());
}

// Repeats the play 25 times because a stray random variation might not show in a single one. No
// frame passes in between, so all the sounds overlap and the pool has to go beyond its twenty
// sources.
TEST_F(AudioManagerTest, ASamplerWithoutVariationPlaysAtVolumeAndPitchOne) {
    AddSilentAudio();
    AudioManager& manager = Manager();
    AudioSampler& swing = manager.gameplay.Swing;
    swing.audioClips = {shortClip.get()};
    StepFrames(1);
    for (int i = 0; i < 25; ++i) {
        platform::AudioSource* source = swing.Play();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->volume, 1.f);
        EXPECT_EQ(source->pitch, 1.f);
        EXPECT_EQ(source->clip, shortClip.get());
        // Play without an argument goes to the Effects group.
        EXPECT_EQ(source->outputAudioMixerGroup, mixer->FindGroup("Effects"));
        EXPECT_FALSE(source->loop);
        EXPECT_TRUE(source->IsPlaying());
    }
}

TEST_F(AudioManagerTest, VariationStaysWithinHalfTheWidthsAndEveryClipGetsItsTurn) {
    AddSilentAudio();
    AudioManager& manager = Manager();
    AudioSampler& click = manager.ui.Click;
    // Widths are total spreads around 1: a volume width of 0.5 has the half-width 0.25 and gives
    // 0.75 to 1.25; a pitch width of 0.2 gives 0.9 to 1.1.
    click.randomVolume = 0.5f;
    click.randomPitch = 0.2f;
    click.loop = true;
    click.audioClips = {shortClip.get(), longClip.get()};
    StepFrames(1); // the manager sets the half-widths before its first update
    EXPECT_EQ(click.VolumeMedian(), 0.25f);
    EXPECT_FLOAT_EQ(click.PitchMedian(), 0.1f);
    std::set<const platform::AudioClip*> clips;
    std::set<float> volumes;
    for (int i = 0; i < 40; ++i) {
        platform::AudioSource* source = click.Play();
        EXPECT_GE(source->volume, 0.75f);
        EXPECT_LE(source->volume, 1.25f);
        EXPECT_GE(source->pitch, 0.9f);
        EXPECT_LE(source->pitch, 1.1f);
        EXPECT_TRUE(source->loop);
        clips.insert(source->clip);
        volumes.insert(source->volume);
        // A looping source does not end by itself, so each is stopped to let the pool take it
        // back.
        source->Stop();
    }
    EXPECT_EQ(clips.size(), 2u);
    // More than ten different volumes in 40 plays show that the variation is drawn anew for each
    // play, not once per sampler.
    EXPECT_GT(volumes.size(), 10u);

    // The three other ways to play differ in routing: PlayAmbience picks the Ambience group, the
    // other two use the group passed in.
    EXPECT_EQ(click.PlayAmbience()->outputAudioMixerGroup, mixer->FindGroup("Ambience"));
    EXPECT_EQ(click.Play(mixer->FindGroup("Master"))->outputAudioMixerGroup, mixer->FindGroup("Master"));
    EXPECT_EQ(click.PlayInlined(mixer->FindGroup("Master"))->outputAudioMixerGroup, mixer->FindGroup("Master"));
}

TEST_F(AudioManagerTest, ADisabledOrEmptySamplerTakesNoSource) {
    AddSilentAudio();
    AudioManager& manager = Manager();
    StepFrames(1);
    AudioSampler& purchase = manager.ui.Purchase;
    purchase.audioClips = {shortClip.get()};
    // The sampler does have a clip, so the null results come from the disabled flag alone.
    purchase.enabled = false;
    EXPECT_EQ(purchase.Play(), nullptr);
    EXPECT_EQ(purchase.PlayAmbience(), nullptr);
    EXPECT_EQ(purchase.Play(mixer->FindGroup("Master")), nullptr);
    EXPECT_EQ(manager.Sources().HandedOutCount(), 0u);

    // An enabled sampler without clips throws, and it must do so before taking a source; otherwise
    // the count below would show one handed out and never played.
    AudioSampler& nearMiss = manager.gameplay.NearMiss; // no clips
    EXPECT_THROW(nearMiss.Play(), std::out_of_range);
    EXPECT_EQ(manager.Sources().HandedOutCount(), 0u);
}

TEST_F(AudioManagerTest, WithTwentySoundsPlayingTheNextOneClonesATwentyFirstSourceAndStoppedOnesAreReused) {
    AddSilentAudio();
    AudioManager& manager = Manager();
    AudioSampler& steel = manager.gameplay.SteelImpact;
    // The five-second clip keeps every sound running while the loop starts the next, so no source
    // comes free in between.
    steel.audioClips = {longClip.get()};
    StepFrames(1);
    std::set<platform::AudioSource*> used;
    for (int i = 0; i < 21; ++i) used.insert(steel.Play());
    // The set holds pointers, so 21 entries mean that no playing source was handed out twice.
    EXPECT_EQ(used.size(), 21u);
    EXPECT_EQ(manager.Sources().allObjects.size(), 21u);
    for (platform::AudioSource* source : used) {
        EXPECT_TRUE(source->IsPlaying());
        // The source cloned on demand must hang under the manager like the first twenty.
        EXPECT_EQ(source->transform().parent(), &manager.transform());
    }

    // Five seconds later every sound has ended; the pool's next scan frees them all.
    StepSeconds(5.5);
    for (platform::AudioSource* source : used) EXPECT_FALSE(source->IsPlaying());
    // This play triggers the scan: all 21 sources come back and one goes out again, hence a count
    // of 1 and a pool that stays at 21.
    platform::AudioSource* again = steel.Play();
    EXPECT_EQ(used.count(again), 1u) << "a stopped source is reused";
    EXPECT_EQ(manager.Sources().allObjects.size(), 21u);
    EXPECT_EQ(manager.Sources().HandedOutCount(), 1u);
    std::size_t inactive = 0;
    // Counts the inactive ones: 21 sources less the one just reused leaves 20.
    for (platform::AudioSource* source : used) inactive += source->gameObject().activeSelf() ? 0 : 1;
    EXPECT_EQ(inactive, 20u) << "the scan deactivated the stopped ones";
}

// Manager() is not called here, so there is no instance to find.
TEST_F(AudioManagerTest, WithoutAManagerSamplersAndTheStaticSetsFail) {
    AudioSampler sampler;
    sampler.audioClips = {shortClip.get()};
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    EXPECT_THROW(sampler.Play(), platform::MissingObjectError);
    EXPECT_THROW(AudioManager::Gameplay(), platform::MissingObjectError);
    EXPECT_THROW(AudioManager::Ui(), platform::MissingObjectError);
    // The enabled flag is tested before the manager is looked up, so this returns null where the
    // same call threw above.
    sampler.enabled = false;
    EXPECT_EQ(sampler.Play(), nullptr) << "a disabled sampler does not even look";
}

// Renders the game's own mixer and clips through the loopback backend, which lets the test measure
// the output samples.
TEST_F(AudioManagerTest, TheGamesSoundsPlayAudiblyThroughTheEffectsGroupAndMasterMuteSilencesThem) {
    platform::AudioSettings settings;
    settings.backend = platform::AudioBackend::Loopback;
    auto& audio =
        static_cast<platform::AudioSubsystem&>(engine().AddSubsystem(std::make_unique<platform::AudioSubsystem>(settings)));
    // The subsystem may end up on another backend than the one asked for; the measurement needs
    // loopback, so the test is skipped then.
    if (audio.backend() != platform::AudioBackend::Loopback) GTEST_SKIP() << "no loopback device";

    auto& db = platform::AssetDatabase::Get();
    platform::AudioMixer* gameMixer = db.Load("mixer", "mixer").As<platform::AudioMixer*>();
    AudioManager& manager = Manager(gameMixer);
    for (const char* name : {"swing_1", "swing_2", "swing_3"})
        manager.gameplay.Swing.audioClips.push_back(db.Get<platform::AudioClip>("clip", name));
    manager.ui.Click.audioClips = {db.Get<platform::AudioClip>("clip", "click")};
    StepFrames(1);

    // Steps the given number of frames and returns the root mean square of all samples rendered in
    // them; with no samples it returns 0 instead of dividing by zero.
    auto rmsOver = [&](int frames) {
        double sum = 0;
        std::size_t n = 0;
        for (int i = 0; i < frames; ++i) {
            StepFrames(1);
            for (float v : audio.lastRendered()) sum += static_cast<double>(v) * v;
            n += audio.lastRendered().size();
        }
        return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    };
    manager.gameplay.Swing.Play();
    EXPECT_GT(rmsOver(6), 0.001);

    manager.Master().SetMuted(true);
    // Lets the mute take effect and the swing's last unmuted output pass before the measurement
    // begins.
    StepFrames(2);
    manager.ui.Click.Play();
    // The comparison is exact: -80 dB taken as a plain gain would be a factor of 0.0001 and leave
    // a faint signal, but a muted master must give pure zeros.
    EXPECT_EQ(rmsOver(6), 0.0) << "master muted";
    // This mixer comes from the shared asset database, not from the fixture, so the mute is undone
    // before the test ends.
    manager.Master().SetMuted(false);
}

} // namespace
