// An audio source described in a template, with the game's clip and mixer assets, as scene files
// describe them.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/scene/AssetDatabase.h"

using namespace platform;

namespace {

// Describes an object with one AudioSource by hand, clones it into the scene and judges the
// outcome by the samples the loopback backend renders. Properties are set by name on a
// ComponentDesc, with assets taken from the database, and frames have to be stepped before
// lastRendered() shows a change.
class AudioTemplateTest : public audio_test::AudioTest {
protected:
};

TEST_F(AudioTemplateTest, ATemplatedSourcePlaysAGameSoundThroughTheGamesMixer) {
    AddAudio(AudioBackend::Loopback);
    ASSERT_EQ(audio_->backend(), AudioBackend::Loopback);
    auto& db = AssetDatabase::Get();
    const TypeInfo* type = TypeRegistry::Get().Find("AudioSource");
    ASSERT_NE(type, nullptr);

    ObjectTemplate t;
    t.name = "Speaker";
    t.root.name = "Speaker";
    ComponentDesc c{type, true, {}, {}};
    c.Set("clip", ValueDesc::Of(db.Load("clip", "unlock")))
        .Set("outputAudioMixerGroup", ValueDesc::Of(db.Load("mixergroup", "Effects")))
        .Set("volume", 0.8f)
        .Set("loop", true)
        .Set("playOnEnable", true);
    t.root.components.push_back(c);

    auto& o = scene().Clone(t);
    auto* s = o.GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip, db.Get<AudioClip>("clip", "unlock"));
    EXPECT_FLOAT_EQ(s->volume, 0.8f);
    EXPECT_TRUE(s->IsPlaying());
    StepFrames(3);
    EXPECT_GT(audio_test::Rms(audio_->lastRendered()), 0.01);

    // The game mutes through the mixer asset's parameter named like the group.
    AudioMixer* mixer = db.Load("mixer", "mixer").As<AudioMixer*>();
    // -80 dB is a gain of exactly zero, which is why the peak is compared with 0.0 without
    // tolerance.
    ASSERT_TRUE(mixer->SetFloat("Master", -80));
    StepFrames(2);
    EXPECT_EQ(audio_test::Peak(audio_->lastRendered()), 0.0);
    // The mixer asset outlives this test, so this also puts back the level others expect.
    ASSERT_TRUE(mixer->SetFloat("Master", 0));
    StepFrames(2);
    EXPECT_GT(audio_test::Rms(audio_->lastRendered()), 0.01);
    // Muting leaves the source running.
    EXPECT_TRUE(s->IsPlaying());
}

} // namespace
