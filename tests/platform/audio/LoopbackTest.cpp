// Sound on OpenAL Soft's loopback device: what the tests read are the samples really rendered.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AudioTestSupport.h"
#include "platform/loop/FileArrivals.h"
#include "support/TempDir.h"

using namespace platform;
using audio_test::Peak;
using audio_test::Rms;
using audio_test::Tone;

namespace {

// Plays sources through a real OpenAL Soft mix and judges them by the samples that come back. The
// fixture opens the loopback device and prepares a half-second tone; a test makes sources, steps
// the engine, and measures what each step rendered. Since the engine's virtual clock drives both
// the frames and the rendering, lengths can be checked in frames and silence as exact zeros. The
// later tests write the same output to a WAV file and check its timing, its repeatability and
// which settings allow a recording.
class LoopbackTest : public audio_test::AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        AddAudio(AudioBackend::Loopback);
        ASSERT_EQ(audio_->backend(), AudioBackend::Loopback) << "the loopback device is needed for these tests";
        tone_ = Tone(0.5);
    }
    // The RMS of the samples rendered over the next `frames` frames.
    double RmsOver(int frames) {
        double sum = 0;
        std::size_t n = 0;
        for (int i = 0; i < frames; ++i) {
            StepFrames(1);
            const auto s = audio_->lastRendered();
            // lastRendered holds just the latest frame's samples, so they are summed after each
            // single step. Dividing once at the end weights every sample alike.
            for (float v : s) sum += static_cast<double>(v) * v;
            n += s.size();
        }
        return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
    }
    // Level of a source that has settled after a change (OpenAL ramps gain over its first block).
    double SettledRms() {
        // The first frame after a change still contains the ramp, so it is rendered and left out
        // of the measure.
        StepFrames(1);
        return RmsOver(4);
    }

    // Sources are given only the raw pointer, so the fixture owns the clip for as long as the test
    // body runs.
    std::shared_ptr<AudioClip> tone_;
};

TEST_F(LoopbackTest, EachFrameRendersExactlyItsTimeInSamples) {
    StepFrames(1);
    EXPECT_EQ(audio_->lastRendered().size(), 800u * 2); // 1/60 s at 48 kHz, stereo
    // 0.0125 s at 48 kHz is 600 sample frames. The running total below counts sample frames, not
    // single channel values: 800 + 3 * 600 = 2600.
    SetFrameStep(0.0125);
    StepFrames(3);
    EXPECT_EQ(audio_->lastRendered().size(), 600u * 2);
    EXPECT_EQ(audio_->renderedFrames(), 800u + 3 * 600u);
}

TEST_F(LoopbackTest, APlayedClipIsAudibleUntilItEnds) {
    auto& s = MakeSource(tone_.get());
    EXPECT_EQ(RmsOver(3), 0.0);
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    const double level = RmsOver(10);
    EXPECT_GT(level, 0.1);
    // With the ten frames already measured this makes 35, past the 30 frames that the half-second
    // clip lasts.
    StepFrames(25);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(RmsOver(3), 0.0);
    EXPECT_EQ(audio_->playingCount(), 0u);
}

// A clip read from a file lets go of its samples once the device holds them; it plays on, also
// after its file is gone, and a device opened later reads the file again.
TEST_F(LoopbackTest, AFileClipPlaysFromTheDevicesCopyOfItsSamples) {
    TempDir dir;
    const auto file = dir / "tone.wav";
    {
        SF_INFO info{};
        info.samplerate = audio_test::kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        const auto samples = tone_->pcmFloat();
        sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(f);
    }
    const auto clip = AudioClip::Load(file);
    auto& s = MakeSource(clip.get());
    EXPECT_TRUE(clip->holdsSamples());
    s.Play();
    EXPECT_FALSE(clip->holdsSamples()) << "the device has them";
    EXPECT_GT(RmsOver(10), 0.1);
    // With the file gone and the clip's own samples released, the second Play has nothing but the
    // device's copy to sound from.
    std::filesystem::remove(file);
    s.Play();
    EXPECT_GT(RmsOver(10), 0.1) << "played again from the device's copy";
    EXPECT_FALSE(clip->holdsSamples());
}

// A sound whose file is still on its way (the page's sounds come behind its main menu) loads from
// its stand-in and plays silently by its clock; once its file has arrived and the program has
// been told, it is handed to the device and a loop playing it is heard from then on. A file that
// arrives as another sound than its stand-in said stays silent with one error.
TEST_F(LoopbackTest, ASoundWhoseFileComesLaterIsHeardOnceItHasArrived) {
    TempDir dir;
    const auto writeTone = [&](const std::filesystem::path& file, int channels) {
        SF_INFO info{};
        info.samplerate = audio_test::kRate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        const auto tone = tone_->pcmFloat();
        std::vector<float> samples;
        // Each mono sample is repeated once per channel, while the write below is given the count
        // in frames, which stays tone.size() for any number of channels.
        for (float v : tone) samples.insert(samples.end(), static_cast<std::size_t>(channels), v);
        sf_writef_float(f, samples.data(), static_cast<sf_count_t>(tone.size()));
        sf_close(f);
    };
    const auto writeStandIn = [&](const std::filesystem::path& file) {
        std::string b = "zSndLaTe";
        // Appends a number lowest byte first, whatever the byte order of the machine: the rate
        // 48000 is 0xBB80, so its four bytes are 80 BB 00 00.
        const auto le = [&b](std::uint64_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) b += static_cast<char>(v >> (8 * i) & 0xff);
        };
        le(1, 4);
        le(audio_test::kRate, 4);
        le(tone_->samples(), 8);
        le(0, 1); // 16-bit
        std::ofstream(file, std::ios::binary) << b;
    };
    struct Case {
        const char* name;
        int arrivesWithChannels;
        bool heard;
    };
    // The first file arrives with the one channel that was announced. The second has two, so it is
    // turned down, though its length and rate agree.
    for (const Case c : {Case{"same", 1, true}, Case{"other", 2, false}}) {
        SCOPED_TRACE(c.name);
        const auto late = dir / (std::string(c.name) + ".wav");
        writeStandIn(late);
        const auto clip = AudioClip::Load(late);
        EXPECT_TRUE(clip->arriving());
        EXPECT_FALSE(clip->holdsSamples());
        EXPECT_EQ(clip->samples(), tone_->samples());
        auto& s = MakeSource(clip.get());
        s.loop = true;
        s.Play();
        EXPECT_TRUE(s.IsPlaying()) << "it plays by its clock";
        EXPECT_EQ(RmsOver(5), 0.0);
        NoteFilesArrived(); // other files: this one is still its stand-in
        EXPECT_EQ(RmsOver(5), 0.0);
        EXPECT_TRUE(clip->arriving());

        // Capturing starts only now, so the error count below covers the arrival and not the
        // earlier loading and waiting.
        audio_test::LogCapture log;
        // The file is written under another name and then renamed, so the awaited path goes from
        // the old content to the complete sound with no half-written state between.
        writeTone(dir / "whole.wav", c.arrivesWithChannels);
        std::filesystem::rename(dir / "whole.wav", late);
        EXPECT_EQ(RmsOver(5), 0.0) << "nothing said yet";
        NoteFilesArrived();
        StepFrames(3);
        EXPECT_FALSE(clip->arriving());
        // A clip leaves the list of arriving clips whether its file was accepted or refused.
        EXPECT_EQ(std::count(AudioClip::Arriving().begin(), AudioClip::Arriving().end(), clip.get()), 0);
        if (c.heard) {
            EXPECT_GT(RmsOver(10), 0.1);
            EXPECT_TRUE(log.At(spdlog::level::err).empty());
        } else {
            EXPECT_EQ(RmsOver(10), 0.0);
            EXPECT_EQ(log.At(spdlog::level::err).size(), 1u);
        }
        EXPECT_TRUE(s.IsPlaying());
        // Stopped before the local clip is destroyed at the end of the pass, so the next case
        // begins in silence.
        s.Stop();
    }
}

// Heard level against the level with every group at 0 dB, for the Effects source.
struct GroupCase {
    float masterDb, effectsDb, ambienceDb;
    // Expected amplitude relative to 0 dB, 10^((master + effects) / 20), or 0 once either group is
    // at -80 or below.
    double ratio;
};

TEST_F(LoopbackTest, ASourceFollowsTheDecibelsOfItsGroupAndEveryGroupAbove) {
    auto& s = MakeSource(tone_.get());
    s.loop = true;
    s.Play();
    const double full = SettledRms();
    ASSERT_GT(full, 0.1);
    // Ambience at -20 must change nothing, and +20 over -20 cancels to 1. At +6 dB the tone's
    // amplitude of 0.5 becomes 0.998, still within full scale. The last case goes back to 0 dB
    // everywhere and shows that the settings before it left no trace.
    const GroupCase cases[] = {
        {-6, 0, 0, 0.5012}, {0, -6, 0, 0.5012}, {-6, -6, 0, 0.2512}, {0, 0, -20, 1.0},  {6, 0, 0, 1.9953}, {0, -20, 0, 0.1},
        {-80, 0, 0, 0.0},   {0, -80, 0, 0.0},   {-100, 0, 0, 0.0},   {20, -20, 0, 1.0}, {0, 0, 0, 1.0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(mixer_->SetFloat("Master", c.masterDb));
        ASSERT_TRUE(mixer_->SetFloat("Effects", c.effectsDb));
        ASSERT_TRUE(mixer_->SetFloat("Ambience", c.ambienceDb));
        const double level = SettledRms();
        // One percent of the ratio alone would allow no deviation at all for the silent cases,
        // hence the small fixed part.
        EXPECT_NEAR(level / full, c.ratio, 0.01 * c.ratio + 1e-6)
            << "Master " << c.masterDb << " dB, Effects " << c.effectsDb << " dB, Ambience " << c.ambienceDb << " dB";
        EXPECT_NEAR(s.EffectiveGain(), c.ratio, 1e-3);
    }
}

TEST_F(LoopbackTest, MutedMasterRendersSilenceAndUnmutingRestoresTheLevel) {
    auto& s = MakeSource(tone_.get());
    s.loop = true;
    s.Play();
    const double before = SettledRms();
    ASSERT_GT(before, 0.1);

    ASSERT_TRUE(mixer_->SetFloat("Master", MixerGroup::kMinimumDb));
    StepFrames(1); // the fade to silence
    // The peak is checked frame by frame, so a single sample other than zero fails, which an
    // average could hide.
    for (int i = 0; i < 5; ++i) {
        StepFrames(1);
        EXPECT_EQ(Peak(audio_->lastRendered()), 0.0) << "frame " << i;
    }
    EXPECT_TRUE(s.IsPlaying()) << "a muted sound plays on, unheard";

    ASSERT_TRUE(mixer_->SetFloat("Master", 0));
    EXPECT_NEAR(SettledRms(), before, before * 0.01);
}

TEST_F(LoopbackTest, AnotherGroupsChangeLeavesTheSourceAlone) {
    auto& effects = MakeSource(tone_.get(), "Effects");
    effects.loop = true;
    effects.Play();
    const double before = SettledRms();
    // Ambience and Effects share only the master above them, so silencing one must not reach the
    // other.
    mixer_->SetFloat("Ambience", MixerGroup::kMinimumDb);
    EXPECT_NEAR(SettledRms(), before, before * 0.01);
}

TEST_F(LoopbackTest, VolumeScalesTheLevelAndFollowsChangesWhilePlaying) {
    // Without a group no mixer gain applies, which leaves the source's volume as the only factor.
    auto& s = MakeSource(tone_.get(), nullptr);
    s.loop = true;
    s.Play();
    const double full = SettledRms();
    s.volume = 0.5f;
    EXPECT_NEAR(SettledRms() / full, 0.5, 0.005);
    s.volume = -1.f; // counts as 0
    EXPECT_EQ(SettledRms(), 0.0);
}

// The clip is 0.5 s: 30 frames at 60 frames per second and pitch 1.
struct PitchCase {
    float pitch;
    int frames;
};

TEST_F(LoopbackTest, PitchChangesHowLongTheClipLasts) {
    // Length in frames is 30 / pitch. At pitch 4 that is 7.5, and since a sound ends within a
    // frame it takes 8; the check allows one frame either way.
    for (const PitchCase c : {PitchCase{1.f, 30}, PitchCase{2.f, 15}, PitchCase{0.5f, 60}, PitchCase{4.f, 8}}) {
        auto& s = MakeSource(tone_.get());
        s.pitch = c.pitch;
        s.Play();
        std::size_t audible = 0;
        int frames = 0;
        // The limit ends the loop with a failed length check if the source never stops.
        while (s.IsPlaying() && frames < 200) {
            StepFrames(1);
            ++frames;
            for (float v : audio_->lastRendered())
                if (v != 0.f) ++audible;
        }
        EXPECT_NEAR(frames, c.frames, 1) << "pitch " << c.pitch;
        // Samples with sound: both channels of 24000 / pitch frames (a sine's zero crossings aside).
        EXPECT_NEAR(static_cast<double>(audible) / 2, 24000.0 / c.pitch, 24000.0 / c.pitch * 0.02) << "pitch " << c.pitch;
    }
}

TEST_F(LoopbackTest, ALoopingClipKeepsPlayingUntilItsLoopIsCleared) {
    auto clip = Tone(0.1);
    auto& s = MakeSource(clip.get());
    s.loop = true;
    s.Play();
    StepFrames(60); // ten times its length
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_GT(RmsOver(3), 0.1);
    s.loop = false;
    // The clip is 0.1 s, or 6 frames, so at most one round is left when the loop is cleared, plus
    // a frame for noticing the end. A source that never stopped would return the helper's limit of
    // 1000 and fail.
    const int frames = FramesUntilSilent(s);
    EXPECT_LE(frames, 7) << "the last round ends within one clip length";
    EXPECT_EQ(RmsOver(2), 0.0);
}

TEST_F(LoopbackTest, StopDisableAndDestroySilenceTheSource) {
    auto& s = MakeSource(tone_.get());
    s.loop = true;
    // Each call starts the source again, so it must be enabled and its object active beforehand;
    // that is why both are restored between the calls. IsPlaying has to turn false at once, before
    // any frame, while the output gets one frame to fade.
    auto check = [&](const char* what, auto silence) {
        s.Play();
        ASSERT_GT(SettledRms(), 0.1) << what;
        silence();
        EXPECT_FALSE(s.IsPlaying()) << what;
        StepFrames(1);
        EXPECT_EQ(RmsOver(2), 0.0) << what;
    };
    check("Stop", [&] { s.Stop(); });
    check("disable", [&] { s.SetEnabled(false); });
    s.SetEnabled(true);
    check("deactivate", [&] { s.gameObject().SetActive(false); });
    s.gameObject().SetActive(true);
    // Comes last because a destroyed object cannot be switched back on for another round.
    check("destroy", [&] { scene().Destroy(s.gameObject()); });
    EXPECT_EQ(audio_->playingCount(), 0u);
}

TEST_F(LoopbackTest, PlayAgainRestartsFromTheBeginning) {
    auto& s = MakeSource(tone_.get());
    s.Play();
    StepFrames(20);
    // Ten of the clip's 30 frames are left here. Carrying on would end after about 10 more, while
    // a restart takes the full 30.
    s.Play();
    EXPECT_NEAR(FramesUntilSilent(s), 30, 1);
}

TEST_F(LoopbackTest, PlayOnEnableStartsTheSourceWheneverItIsEnabled) {
    auto& o = scene().CreateObject("Ambience");
    // The object is inactive while the component is added, so the clip and playOnEnable are in
    // place before the source is first enabled.
    o.SetActive(false);
    auto& s = o.AddComponent<AudioSource>();
    s.clip = tone_.get();
    s.playOnEnable = true;
    EXPECT_FALSE(s.IsPlaying());
    o.SetActive(true);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_GT(SettledRms(), 0.1);
}

TEST_F(LoopbackTest, ManySoundsAtOnceShareThePooledSources) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) sources.push_back(&MakeSource(tone_.get()));
    for (int round = 0; round < 3; ++round) {
        for (auto* s : sources) s->Play();
        StepFrames(1);
        EXPECT_EQ(audio_->playingCount(), 40u);
        for (auto* s : sources) EXPECT_TRUE(s->IsPlaying());
        // Together with the step above this makes 36 frames, so all the 30-frame sounds have ended
        // and their voices are free. Three rounds start 120 sounds, yet the voice count stays at
        // 40.
        StepFrames(35);
        EXPECT_EQ(audio_->playingCount(), 0u);
    }
    EXPECT_EQ(audio_->voiceCount(), 40u) << "sources are made once and reused";
}

TEST_F(LoopbackTest, StereoClipsKeepTheirChannels) {
    // The vector starts as zeros and the loop fills only the even positions, the left channel of
    // each interleaved pair, so the right channel is silent.
    std::vector<std::int16_t> pcm(2 * 24000);
    for (std::size_t i = 0; i < 24000; ++i)
        pcm[2 * i] = static_cast<std::int16_t>(16000 * std::sin(2 * audio_test::kPi * 440 * i / 48000.0));
    auto clip = AudioClip::FromPcm16("left", std::move(pcm), 2, 48000);
    auto& s = MakeSource(clip.get());
    s.Play();
    StepFrames(2);
    double left = 0, right = 0;
    const auto out = audio_->lastRendered();
    // These are sums of squares, so the limit of 1e-3 compares energies; in amplitude it allows
    // the right channel about 3 percent of the left.
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) left += out[i] * out[i], right += out[i + 1] * out[i + 1];
    EXPECT_GT(left, 1.0);
    EXPECT_LT(right, left * 1e-3);
}

TEST_F(LoopbackTest, AClipThatGoesAwayStopsItsSources) {
    auto clip = Tone(1.0);
    auto& s = MakeSource(clip.get());
    s.Play();
    StepFrames(2);
    // Drops the only owner while the source is playing. The source must report that it stopped
    // without waiting for a frame.
    clip.reset();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(RmsOver(2), 0.0);
}

// ---- recordings --------------------------------------------------------------------------------

struct Recording {
    // Zeroed because libsndfile expects the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    std::vector<float> samples;
};

// A file that does not open gives a result without samples. The frame count is per channel, so the
// buffer needs frames times channels values.
Recording ReadWav(const std::filesystem::path& file) {
    Recording r;
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &r.info);
    if (!f) return r;
    r.samples.resize(static_cast<std::size_t>(r.info.frames * r.info.channels));
    sf_readf_float(f, r.samples.data(), r.info.frames);
    sf_close(f);
    return r;
}

// Reads through stream buffer iterators, which skip no whitespace, so the string is the file byte
// for byte.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A headless run: 90 frames at 1/50 s, a sound started at frame 10 and at frame 40.
class RecordingTest : public audio_test::AudioTest {
public:
    RecordingTest() : AudioTest() {}

protected:
    // Makes one complete run. At 0.02 s a frame renders 960 sample frames, and the 90 frames last
    // 1.8 s.
    void Record(const std::filesystem::path& file) {
        AudioSettings settings;
        settings.backend = AudioBackend::Loopback;
        settings.recordFile = file.string();
        AddAudio(settings);
        SetFrameStep(0.02);
        auto clip = Tone(0.3, 0.5, 660);
        auto& s = MakeSource(clip.get());
        for (int frame = 0; frame < 90; ++frame) {
            // Play comes before the step, so each sound begins with its own frame: 0.3 s from 0.2
            // s on, and again from 0.8 s on.
            if (frame == 10 || frame == 40) s.Play();
            StepFrames(1);
        }
        // Shut down while the local clip is still alive, and before the test reads the file.
        engine().Shutdown();
    }
};

TEST_F(RecordingTest, ARecordedRunHoldsExactlyItsFramesOfSoundAndRepeatsByteForByte) {
    TempDir dir;
    Record(dir / "a.wav");
    // Tearing down and setting up by hand gives the second recording a new engine and mixer within
    // one test; the framework does the final teardown.
    TearDown();
    SetUp();
    Record(dir / "b.wav");

    const Recording r = ReadWav(dir / "a.wav");
    ASSERT_EQ(r.info.channels, 2);
    EXPECT_EQ(r.info.samplerate, 48000);
    EXPECT_EQ(r.info.frames, 90 * 960) << "every frame records its 1/50 s";
    EXPECT_EQ((r.info.format & SF_FORMAT_SUBMASK), SF_FORMAT_PCM_16);
    // Turns seconds into positions in the interleaved samples. Doubling after the cast keeps them
    // even, so a window starts on a left sample. The windows below stay at least 20 ms clear of
    // the sounds' edges at 0.2, 0.5, 0.8 and 1.1 s.
    auto window = [&](double from, double to) {
        const auto a = static_cast<std::size_t>(from * 48000) * 2, b = static_cast<std::size_t>(to * 48000) * 2;
        return Rms(std::span<const float>(r.samples).subspan(a, b - a));
    };
    EXPECT_EQ(window(0.0, 0.18), 0.0) << "silence before the first sound";
    EXPECT_GT(window(0.22, 0.48), 0.1) << "the first sound";
    EXPECT_EQ(window(0.54, 0.78), 0.0) << "silence between";
    EXPECT_GT(window(0.82, 1.08), 0.1) << "the second sound";
    EXPECT_EQ(Bytes(dir / "a.wav"), Bytes(dir / "b.wav"));
}

TEST(RecordingSettings, ARecordingNeedsTheLoopbackAndAWritableFile) {
    // A recording is refused in the constructor for both other back ends, before any engine is
    // involved.
    for (auto b : {AudioBackend::OpenAL, AudioBackend::None}) {
        AudioSettings s;
        s.backend = b;
        s.recordFile = "run.wav";
        EXPECT_THROW(AudioSubsystem{s}, AudioError) << AudioBackendName(b);
    }
    AudioSettings s;
    s.backend = AudioBackend::Loopback;
    s.recordFile = "/nonexistent-folder/run.wav";
    try {
        AudioSubsystem sub(s);
        FAIL() << "an unwritable recording was accepted";
    } catch (const AudioError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/run.wav"), std::string::npos) << e.what();
    }
    // A constructor that threw must not leave its half-built object registered as the current
    // subsystem.
    EXPECT_EQ(AudioSubsystem::Current(), nullptr);
}

TEST(RecordingSettings, CommandLineNamesSelectTheBackEnd) {
    EXPECT_EQ(AudioSubsystem::FromOptions("none", "")->backend(), AudioBackend::None);
    EXPECT_EQ(AudioSubsystem::FromOptions("loopback", "")->backend(), AudioBackend::Loopback);
    // Asks for the requested back end rather than the one in use, so the check does not depend on
    // the machine having a sound device.
    EXPECT_EQ(AudioSubsystem::FromOptions("openal", "")->requestedBackend(), AudioBackend::OpenAL);
    EXPECT_THROW(AudioSubsystem::FromOptions("speakers", ""), AudioError);
    TempDir dir;
    // Declared after the folder, so it is destroyed first and has let go of its file by the time
    // the folder goes.
    auto rec = AudioSubsystem::FromOptions("loopback", (dir / "x.wav").string());
    EXPECT_TRUE(rec->recording());
}

} // namespace
