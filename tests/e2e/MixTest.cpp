// The game's mix on OpenAL Soft's loopback device, from the real scene: the worst pile-up of
// gameplay sounds never reaches full scale, and the ambient bed plays on the ambience group,
// following its mute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/AudioManager.h"
#include "e2e/GameSession.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MasterBus.h"
#include "support/TempDir.h"

namespace {

using e2e::GameSession;
using PlenkLibrary::Audio::AudioSampler;

// Plays the real scene on a loopback device and judges the sound by its samples, gathered frame by
// frame. The fixture starts the session first and then takes the audio subsystem and the manager
// from it, so both pointers are good only while the session lives. One test starts every gameplay
// clip at once and checks the peak, the other finds the ambient source and follows its level
// through mute and volume changes.
class MixTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
        game = std::make_unique<GameSession>(dir.path(), GameSession::Options{.seed = 1, .autoplay = false, .audio = "loopback"});
        audio = platform::AudioSubsystem::Current();
        ASSERT_EQ(audio->backend(), platform::AudioBackend::Loopback) << "the loopback device is needed for these tests";
        game->Frames(2);
        manager = AudioManager::Instance();
    }
    void TearDown() override { game.reset(); }

    // Peak and RMS of everything rendered over the next `frames` frames.
    void Measure(int frames, float& peak, double& rms) {
        peak = 0.f;
        double sum = 0;
        std::size_t n = 0;
        for (int i = 0; i < frames; ++i) {
            // One frame at a time, so that each frame's samples are added before the next frame
            // renders.
            game->Frames(1);
            for (float v : audio->lastRendered()) {
                peak = std::max(peak, std::fabs(v));
                sum += static_cast<double>(v) * v;
                ++n;
            }
        }
        // With nothing rendered the level is 0 instead of a division by zero.
        rms = n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    }
    // Goes through both the 16-bit and the float samples; an empty set adds nothing. Dividing by
    // 32768 maps the lowest value, -32768, to exactly 1.
    static float ClipPeak(const platform::AudioClip& clip) {
        float p = 0.f;
        for (std::int16_t v : clip.pcm16()) p = std::max(p, std::fabs(v / 32768.f));
        for (float v : clip.pcmFloat()) p = std::max(p, std::fabs(v));
        return p;
    }

    // Declared before the session, so the folder is destroyed after the session that uses it.
    TempDir dir;
    std::unique_ptr<GameSession> game;
    platform::AudioSubsystem* audio = nullptr;
    AudioManager* manager = nullptr;
};

TEST_F(MixTest, EveryGameplaySoundAtItsLoudestAllAtOnceStaysUnderFullScale) {
    ::Gameplay& sounds = manager->gameplay;
    const AudioSampler* samplers[] = {&sounds.SteelImpact, &sounds.WoodImpact, &sounds.NearMiss, &sounds.Swing, &sounds.Death};
    float sum = 0.f; // the peak the pile-up could reach with nothing on the master bus
    for (const AudioSampler* sampler : samplers) {
        for (const platform::AudioClip* clip : sampler->audioClips) {
            // No frame runs inside these loops, so all the clips start together in the first
            // measured one.
            platform::AudioSource& source = manager->Sources().Get();
            source.outputAudioMixerGroup = manager->EffectsMixerGroup();
            source.clip = clip;
            source.volume = 1.f + sampler->VolumeMedian(); // the top of the random range
            source.pitch = 1.f;
            source.loop = false;
            source.Play();
            sum += ClipPeak(*clip) * source.volume;
        }
    }
    // The sum assumes that all peaks coincide, so it is an upper bound. Requiring twice full scale
    // keeps the test meaningful if the clips become quieter.
    ASSERT_GT(sum * platform::MasterBus::HeadroomGain(), 2.f) << "the pile-up would clip without the limiter";
    float peak = 0.f;
    double rms = 0.0;
    Measure(60, peak, rms);
    EXPECT_GT(peak, platform::MasterBus::kKnee) << "loud enough to reach the limiter";
    EXPECT_LT(peak, platform::MasterBus::kCeiling);
    // Written as 16-bit, no sample reaches full scale.
    EXPECT_LT(std::lround(peak * 32767.0), 32767);
}

TEST_F(MixTest, TheAmbientBedLoopsOnTheAmbienceGroupAndFollowsItsMute) {
    const platform::AudioSource* bed = nullptr;
    // A reference may no longer have its source, so tryGet is tested before anything is read from
    // it.
    for (const auto& ref : manager->Sources().allObjects)
        if (const platform::AudioSource* s = ref.tryGet(); s && s->IsPlaying() && s->clip && s->clip->name() == "ambient")
            bed = s;
    ASSERT_NE(bed, nullptr) << "the bed plays from the main menu on";
    EXPECT_EQ(bed->outputAudioMixerGroup, manager->AmbienceMixerGroup());
    EXPECT_TRUE(bed->loop);

    float peak = 0.f;
    double level = 0.0, silent = 0.0;
    Measure(30, peak, level);
    // These bounds are about -46 and -20 dB relative to full scale.
    EXPECT_GT(level, 0.005) << "audible";
    EXPECT_LT(level, 0.1) << "and quiet";

    manager->Ambience().SetMuted(true);
    // Left out of the measurement, because one sample of the fade would break the exact zero
    // expected below.
    game->Frames(1); // the fade to silence
    Measure(20, peak, silent);
    EXPECT_EQ(peak, 0.f);
    EXPECT_TRUE(bed->IsPlaying()) << "muted, it plays on unheard";

    manager->Ambience().SetMuted(false);
    // As decibels, -12 is a gain of about 0.25, which leaves room below the limit of half the
    // first level.
    manager->Ambience().SetVolume(-12.f);
    game->Frames(1);
    double quieter = 0.0;
    Measure(30, peak, quieter);
    EXPECT_GT(quieter, 0.0);
    EXPECT_LT(quieter, level * 0.5) << "it follows the group's volume";
    // Past its own length it goes on.
    game->Seconds(bed->clip->length() + 0.5);
    // A source that did not loop would have stopped by now, half a second after the clip's end.
    EXPECT_TRUE(bed->IsPlaying());
}

} // namespace
