// Without a sound device a source still plays, silently, for its clip's length ÷ pitch of
// unscaled time; a device that cannot be opened falls back to that with one warning.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/scene/AssetDatabase.h"
#include "support/TempDir.h"

using namespace platform;
using audio_test::Tone;

namespace {

// The same playback checks run under four setups that all end without a device: the None back end,
// no audio subsystem at all, and a playback or loopback device whose name cannot be opened. The
// tests play a source made by the fixture, step frames and compare how long it stayed playing with
// a frame count worked out from the clip. The fallback tests further down use a plain fixture,
// because they count the warnings of one device request at a time.
enum class Setup { NoneBackEnd, NoSubsystem, BogusPlaybackDevice, BogusLoopbackDevice };

class SilentPlaybackTest : public audio_test::AudioTest, public testing::WithParamInterface<Setup> {
protected:
    // NoSubsystem leaves before AddAudio, so the tests of this class go through sources and the
    // clock, not through audio_.
    void SetUp() override {
        AudioTest::SetUp();
        AudioSettings s;
        switch (GetParam()) {
        case Setup::NoSubsystem: return;
        case Setup::NoneBackEnd: s.backend = AudioBackend::None; break;
        case Setup::BogusPlaybackDevice: s.backend = AudioBackend::OpenAL, s.device = "no such sound card"; break;
        case Setup::BogusLoopbackDevice: s.backend = AudioBackend::Loopback, s.device = "no such sound card"; break;
        }
        AddAudio(s);
        // Both bogus setups asked for another back end, so the fallback must be done once AddAudio
        // returns. A failure here skips the test body.
        ASSERT_EQ(audio_->backend(), AudioBackend::None);
    }
    // Made with the fixture, before SetUp runs, so it may already hold a bogus device's warning
    // when a test starts.
    audio_test::LogCapture log_;
};

// Nothing would play the samples of a clip from the assets: it keeps only its length and format.
TEST_P(SilentPlaybackTest, AClipFromTheAssetsKeepsNoSamplesWithoutADevice) {
    TempDir dir;
    std::filesystem::create_directories(dir / "audio");
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((dir / "audio" / "blip.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // 11025 samples at 22050 Hz are 0.5 s, or 30 frames at 60 per second. The constant 1000 makes
    // a sample read back later easy to recognise.
    const std::vector<short> samples(11025, 1000);
    sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing completes the WAV header, so it has to come before the asset database loads the
    // file.
    sf_close(f);
    AssetDatabase::Get().SetRoot(dir.path());
    const AudioClip* clip = AssetDatabase::Get().Get<AudioClip>("clip", "blip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->holdsSamples(), GetParam() == Setup::NoSubsystem) << "with no audio at all, nothing is known of devices";
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    auto& s = MakeSource(clip);
    s.Play();
    const int frames = FramesUntilSilent(s);
    EXPECT_NEAR(frames, 30, 1);
    // Where the samples were dropped this goes back to the file, so the temporary directory must
    // still exist here.
    EXPECT_EQ(clip->pcm16()[0], 1000) << "asked for, they are read again";
}

// The clip is 0.5 s; at 60 frames per second a play lasts 30 / pitch frames of unscaled time.
TEST_P(SilentPlaybackTest, ASourcePlaysForTheClipsLengthOverPitchOfUnscaledTime) {
    auto clip = Tone(0.5);
    struct Case {
        float pitch, timeScale;
        int frames;
    };
    // Time scale must not matter: pitch 1 at scale 0.25 still takes 30 frames, where scaled time
    // would need 120. Pitch 3 at scale 2 takes 30 / 3 = 10, not 5.
    for (const Case c : {Case{1, 1, 30}, Case{2, 1, 15}, Case{0.5f, 1, 60}, Case{1, 0.25f, 30}, Case{3, 2, 10}}) {
        Time::SetTimeScale(c.timeScale);
        auto& s = MakeSource(clip.get());
        s.pitch = c.pitch;
        s.Play();
        EXPECT_EQ(FramesUntilSilent(s), c.frames) << "pitch " << c.pitch << ", time scale " << c.timeScale;
        EXPECT_FALSE(s.IsPlaying());
    }
    // The scale is set through a static call, not on the fixture, so the last case's 2 is undone
    // here.
    Time::SetTimeScale(1);
}

TEST_P(SilentPlaybackTest, LoopingPlaysUntilStoppedAndTimeWrapsAround) {
    auto clip = Tone(0.5);
    auto& s = MakeSource(clip.get());
    s.loop = true;
    s.Play();
    StepFrames(75); // 1.25 s
    EXPECT_TRUE(s.IsPlaying());
    // Two whole rounds of 0.5 s are taken off 1.25 s.
    EXPECT_NEAR(s.time(), 0.25f, 1e-3f);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.time(), 0.f);
}

TEST_P(SilentPlaybackTest, ClearingLoopFinishesTheCurrentRound) {
    auto clip = Tone(0.5);
    auto& s = MakeSource(clip.get());
    s.loop = true;
    s.Play();
    StepFrames(39); // 0.15 s into the second round
    s.loop = false;
    // 0.35 s of the second round is left, which is 21 frames. Counted from the first Play, the
    // clip would have been over at frame 30.
    EXPECT_NEAR(FramesUntilSilent(s), 21, 1);
}

TEST_P(SilentPlaybackTest, APitchChangeWhilePlayingCountsFromThen) {
    auto clip = Tone(0.5);
    auto& s = MakeSource(clip.get());
    s.Play();
    StepFrames(15); // half the clip at pitch 1
    s.pitch = 2;
    StepFrames(1);
    // The remaining 0.25 s takes 0.125 s at pitch 2, or 7.5 frames. The + 1 is the frame already
    // stepped after the change.
    EXPECT_NEAR(FramesUntilSilent(s) + 1, 8, 1) << "the other half at twice the speed";
}

TEST_P(SilentPlaybackTest, ADisabledSourceOrOneWithoutClipWarnsAndStaysSilent) {
    auto clip = Tone(0.5);
    auto& s = MakeSource(clip.get());
    const auto warningsBefore = log_.Warnings().size();
    s.SetEnabled(false);
    s.Play();
    EXPECT_FALSE(s.IsPlaying());
    // Enabled again, so that the missing clip alone stops the second Play.
    s.SetEnabled(true);
    s.clip = nullptr;
    s.Play();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(log_.Warnings().size(), warningsBefore + 2);
}

INSTANTIATE_TEST_SUITE_P(Audio, SilentPlaybackTest,
                         testing::Values(Setup::NoneBackEnd, Setup::NoSubsystem, Setup::BogusPlaybackDevice,
                                         Setup::BogusLoopbackDevice),
                         [](const testing::TestParamInfo<Setup>& i) {
                             switch (i.param) {
                             case Setup::NoneBackEnd: return "NoneBackEnd";
                             case Setup::NoSubsystem: return "NoSubsystem";
                             case Setup::BogusPlaybackDevice: return "BogusPlaybackDevice";
                             case Setup::BogusLoopbackDevice: return "BogusLoopbackDevice";
                             }
                             // Reached only by a value outside the enum.
                             return "Unknown";
                         });

// ---- falling back -------------------------------------------------------------------------------

class DeviceFallbackTest : public audio_test::AudioTest {};

TEST_F(DeviceFallbackTest, AMissingDeviceFallsBackToSilenceWithExactlyOneWarning) {
    for (auto b : {AudioBackend::OpenAL, AudioBackend::Loopback}) {
        // The fixture is rebuilt each round because a second subsystem cannot be made while the
        // first one runs.
        TearDown();
        SetUp();
        audio_test::LogCapture log;
        AudioSettings s;
        s.backend = b;
        s.device = "no such sound card";
        auto& audio = AddAudio(s);
        EXPECT_EQ(audio.requestedBackend(), b);
        EXPECT_EQ(audio.backend(), AudioBackend::None);
        EXPECT_EQ(audio.voiceCount(), 0u);

        auto clip = Tone(0.5);
        auto& src = MakeSource(clip.get());
        src.Play();
        // The clip lasts 30 frames, so it is still playing after 10 and over by 40.
        StepFrames(10);
        EXPECT_TRUE(src.IsPlaying());
        StepFrames(30);
        EXPECT_FALSE(src.IsPlaying());

        // Read after a whole play, so a warning repeated by Play or by a frame would be counted
        // too.
        const auto warnings = log.Warnings();
        ASSERT_EQ(warnings.size(), 1u) << AudioBackendName(b);
        EXPECT_NE(warnings[0].find("no such sound card"), std::string::npos) << warnings[0];
        EXPECT_TRUE(log.At(spdlog::level::err).empty());
    }
}

TEST_F(DeviceFallbackTest, AFallenBackRecordingSaysSoInItsOneWarning) {
    audio_test::LogCapture log;
    AudioSettings s;
    s.backend = AudioBackend::Loopback;
    s.device = "no such sound card";
    s.recordFile = "never-written.wav";
    AddAudio(s);
    StepFrames(3);
    const auto warnings = log.Warnings();
    // The failed device and the lost recording share a single warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("not recorded"), std::string::npos) << warnings[0];
    EXPECT_FALSE(std::filesystem::exists("never-written.wav"));
}

TEST(AudioSubsystemTest, OnlyOneRunsAtATime) {
    AudioSettings s;
    s.backend = AudioBackend::None;
    AudioSubsystem first(s);
    EXPECT_EQ(AudioSubsystem::Current(), &first);
    // The same settings worked for the first one, which is still alive here, so its presence is
    // what makes this throw.
    EXPECT_THROW(AudioSubsystem{s}, std::logic_error);
}

} // namespace
