// The mixer: its file, its groups and their exposed decibel parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AudioTestSupport.h"
#include "platform/scene/AssetDatabase.h"

using namespace platform;

namespace {

// Checks the mixer from three sides: the game's own file as the asset database serves it, the
// arithmetic of decibels and gains, and the parsing of small YAML texts written in the tests. A
// parameter set through SetFloat is stored on the mixer and shows up in the effective gain of the
// group exposing it and of the groups below. Tests that change parameters take a freshly loaded
// mixer, so nothing they set carries over to another test.
TEST(AudioMixerTest, TheGamesMixerHasMasterAboveAmbienceAndEffects) {
    RegisterAudioTypes();
    auto& db = AssetDatabase::Get();
    AudioMixer* mixer = db.Load("mixer", "mixer").As<AudioMixer*>();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(db.Get<AudioMixer>("mixer", "mixer"), mixer);
    EXPECT_EQ(mixer->master().name(), "Master");
    EXPECT_EQ(mixer->ExposedParameters(), (std::vector<std::string>{"Master", "Ambience", "Effects"}));
    for (const char* name : {"Ambience", "Effects"}) {
        const MixerGroup* g = mixer->FindGroup(name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_EQ(g->parent(), &mixer->master());
        EXPECT_EQ(g->exposedParameter(), name);
        EXPECT_EQ(g->path(), std::string("Master/") + name);
        // Starts at 1 so that a GetFloat that returned true without writing would not pass for the
        // expected 0 dB.
        float db0 = 1;
        EXPECT_TRUE(mixer->GetFloat(name, db0));
        EXPECT_EQ(db0, 0.f);
    }
    // A group asset is the group of the mixer asset, so setting the mixer's parameters is heard
    // by sources routed through the group.
    const MixerGroup* effects = db.Get<MixerGroup>("mixergroup", "Effects");
    EXPECT_EQ(effects, mixer->FindGroup("Effects"));
    EXPECT_EQ(&effects->audioMixer(), mixer);
    // The longer form names the mixer before the colon and the group's path after it. It must give
    // the same object as the bare group name.
    EXPECT_EQ(db.Get<MixerGroup>("mixergroup", "mixer:Master/Effects"), effects);
    EXPECT_THROW(db.Load("mixergroup", "Music"), AssetError);
    EXPECT_THROW(db.Load("mixer", "nomixer"), AssetError);
}

TEST(AudioMixerTest, ParametersAreDecibelsClampedToTheMixersRange) {
    auto mixer = audio_test::GameMixer();
    struct Case {
        float set, stored;
    };
    // Values from -80 to 20 are stored as given and values outside move to the nearer end: -100
    // becomes -80 and 35 becomes 20. Minus infinity is clamped like a number, while NaN is refused
    // further down.
    for (const Case c : {Case{5, 5}, Case{-10, -10}, Case{-80, -80}, Case{-100, -80}, Case{20, 20}, Case{35, 20},
                         Case{-std::numeric_limits<float>::infinity(), -80}}) {
        ASSERT_TRUE(mixer->SetFloat("Effects", c.set));
        float got = 0;
        ASSERT_TRUE(mixer->GetFloat("Effects", got));
        EXPECT_EQ(got, c.stored) << "set " << c.set;
    }
    // A value other than the file's 0 dB, so that the reads below can tell a refused NaN, which
    // leaves -3, from a cleared parameter, which gives 0.
    mixer->SetFloat("Effects", -3);
    float got = 7;
    EXPECT_FALSE(mixer->SetFloat("Effects", std::nanf("")));
    EXPECT_FALSE(mixer->SetFloat("Music", 0));
    EXPECT_FALSE(mixer->GetFloat("Music", got));
    EXPECT_EQ(got, 7.f) << "an unknown parameter leaves the output alone";
    EXPECT_TRUE(mixer->GetFloat("Effects", got));
    EXPECT_EQ(got, -3.f);
    EXPECT_TRUE(mixer->ClearFloat("Effects"));
    EXPECT_TRUE(mixer->GetFloat("Effects", got));
    EXPECT_EQ(got, 0.f) << "cleared back to the file's value";
}

TEST(AudioMixerTest, AGroupsGainIsTheProductOfItsOwnAndEveryGroupAbove) {
    auto mixer = audio_test::GameMixer();
    const MixerGroup& master = mixer->master();
    const MixerGroup& effects = *mixer->FindGroup("Effects");
    const MixerGroup& ambience = *mixer->FindGroup("Ambience");
    struct Case {
        float masterDb, effectsDb;
        float master, effects;
    };
    // Gain is 10^(dB/20), and gains multiply down the tree: -6 dB is 0.50119, and -6 under -6 is
    // 0.25119. The bottom of the range is true silence, so -80 gives 0 and not 0.0001, whereas
    // -79.9 still gives 1.0116e-4. A master at -80 silences Effects even at +20.
    for (const Case c : {Case{0, 0, 1, 1}, Case{-20, 0, 0.1f, 0.1f}, Case{-6, -6, 0.50119f, 0.25119f}, Case{0, -80, 1, 0},
                         Case{-80, 20, 0, 0}, Case{-79.9f, 0, 1.0116e-4f, 1.0116e-4f}, Case{20, 20, 10, 100}}) {
        mixer->SetFloat("Master", c.masterDb);
        mixer->SetFloat("Effects", c.effectsDb);
        // The tolerance is a thousandth of the expected gain, so where 0 is expected the gain must
        // be exactly 0.
        EXPECT_NEAR(master.effectiveGain(), c.master, c.master * 1e-3f) << c.masterDb << " / " << c.effectsDb;
        EXPECT_NEAR(effects.effectiveGain(), c.effects, c.effects * 1e-3f) << c.masterDb << " / " << c.effectsDb;
        EXPECT_NEAR(ambience.effectiveGain(), c.master, c.master * 1e-3f) << "ambience follows only master";
    }
}

TEST(AudioMixerTest, GroupsAreFoundByNameOrByPath) {
    auto mixer = audio_test::GameMixer();
    EXPECT_EQ(mixer->FindGroup("Master/Effects"), mixer->FindGroup("Effects"));
    EXPECT_EQ(mixer->FindGroup("Master"), &mixer->master());
    EXPECT_EQ(mixer->FindGroup("Effects/Master"), nullptr);
    EXPECT_EQ(mixer->FindGroup("effects"), nullptr);
    struct Case {
        const char* sub;
        std::vector<std::string> names;
    };
    // The text is looked for anywhere in the full path, not just in the name: "Master" also finds
    // both children, whose paths start with it, and "Master/Amb" finds Ambience alone. Results
    // come parent first, then children in file order.
    for (const auto& c : {Case{"Master", {"Master", "Ambience", "Effects"}}, Case{"Effects", {"Effects"}},
                          Case{"Master/Amb", {"Ambience"}}, Case{"e", {"Master", "Ambience", "Effects"}}, Case{"Music", {}}}) {
        std::vector<std::string> names;
        for (const MixerGroup* g : mixer->FindMatchingGroups(c.sub)) names.push_back(g->name());
        EXPECT_EQ(names, c.names) << c.sub;
    }
}

TEST(AudioMixerTest, NestedGroupsAndDefaultsFromTheFile) {
    auto mixer = AudioMixer::Parse(R"(
master:
  name: Main
  children:
    - name: Sfx
      volume: -6
      children:
        - name: Ui
          exposed: UiVolume
          volume: -6
)",
                                   "test");
    const MixerGroup* ui = mixer->FindGroup("Main/Sfx/Ui");
    ASSERT_NE(ui, nullptr);
    // Main has no volume and counts as 0 dB, so Ui ends at 0 - 6 - 6 = -12 dB, which is a gain of
    // 0.2512.
    EXPECT_NEAR(ui->effectiveGain(), 0.2512f, 1e-3f);
    float v = 0;
    EXPECT_TRUE(mixer->GetFloat("Main", v));
    EXPECT_EQ(v, 0.f) << "volume defaults to 0 dB and the parameter to the group's name";
    EXPECT_TRUE(mixer->GetFloat("UiVolume", v));
    EXPECT_EQ(v, -6.f);
    // An exposed name replaces the group's own name as the parameter, so Ui can be reached only as
    // UiVolume.
    EXPECT_FALSE(mixer->GetFloat("Ui", v));
}

TEST(AudioMixerTest, BadMixerFilesNameTheLineAndWhatIsWrong) {
    struct Case {
        const char* yaml;
        const char* where;
        const char* what;
    };
    const Case cases[] = {
        {"groups: []\n", "mixer.yaml:1:1", "unknown key 'groups'"},
        {"{}\n", "mixer.yaml", "needs its master group"},
        {"- a\n", "mixer.yaml:1:1", "must be a map"},
        {"master:\n  volume: 0\n", "mixer.yaml:2:3", "needs a name"},
        {"master:\n  name: Master\n  colour: red\n", "mixer.yaml:3:3", "unknown key 'colour'"},
        {"master:\n  name: Master\n  volume: 30\n", "mixer.yaml:3:11", "outside"},
        {"master:\n  name: Master\n  volume: loud\n", "mixer.yaml:3:11", "number of decibels"},
        {"master:\n  name: Master\n  children:\n    - name: Master\n", "mixer.yaml:4:13", "two mixer groups named 'Master'"},
        {"master:\n  name: Master\n  children:\n    - name: A\n      exposed: Master\n", "mixer.yaml:5:16",
         "expose the parameter 'Master'"},
        {"master:\n  name: A/B\n", "mixer.yaml:2:9", "must not contain '/'"},
        {"master:\n  name: Master\n  children: Effects\n", "mixer.yaml:3:13", "must be a list"},
        {"master:\n  name: [Master\n", "mixer.yaml:", ""},
    };
    for (const auto& c : cases) {
        try {
            AudioMixer::Parse(c.yaml, "bad", "mixer.yaml");
            ADD_FAILURE() << "accepted:\n" << c.yaml;
        } catch (const AssetError& e) {
            const std::string msg = e.what();
            // Searching backwards from position 0 can match only at the start, so the message has
            // to begin with the file and position.
            EXPECT_EQ(msg.rfind(c.where, 0), 0u) << msg;
            EXPECT_NE(msg.find(c.what), std::string::npos) << msg;
        }
    }
}

} // namespace
