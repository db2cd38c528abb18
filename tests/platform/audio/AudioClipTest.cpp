// Decoding sound files into clips, and finding them as assets.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <limits>

#include "AudioTestSupport.h"
#include "platform/scene/AssetDatabase.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// Writes frames of `channels` (given as floats in -1..1) into a sound file of the given format.
void WriteSound(const std::filesystem::path& file, int format, int channels, int rate, const std::vector<float>& samples) {
    // Tests name files in folders that do not exist yet, such as audio/ui/tick.ogg, and sf_open
    // does not create folders.
    std::filesystem::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    // A fatal assertion returns only from this helper: the calling test is marked as failed but
    // carries on.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // sf_writef_float counts frames, not single samples: 2000 samples in 2 channels are 1000
    // frames. Samples that do not fill a last frame are dropped by the division.
    if (!samples.empty()) sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(f);
}

// A sawtooth that climbs from -0.5 to 0.495 in steps of 1/200 and starts over every 200 samples,
// so it stays inside -1..1. The count is in samples, so callers multiply frames by channels.
std::vector<float> Ramp(std::size_t n) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<float>(i % 200) / 200.f - 0.5f;
    return s;
}

// Sources of 16 bits or fewer are expected as Int16; 24-bit, float and Vorbis sources, which do
// not fit 16 bits without loss, are expected as Float32.
TEST(AudioClipTest, FilesDecodeInTheirOwnPrecision) {
    TempDir dir;
    struct Case {
        const char* file;
        int format, channels, rate;
        AudioClip::SampleFormat expected;
    };
    const Case cases[] = {
        {"mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, AudioClip::SampleFormat::Int16},
        {"stereo8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 22050, AudioClip::SampleFormat::Int16},
        {"stereo24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, AudioClip::SampleFormat::Float32},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, AudioClip::SampleFormat::Float32},
        {"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 32000, AudioClip::SampleFormat::Int16},
        {"mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, AudioClip::SampleFormat::Float32},
    };
    for (const auto& c : cases) {
        // Integer division: 22050 / 4 gives 5512 frames, a hair under 0.25 s, which the tolerance
        // on the length also covers.
        const std::size_t frames = static_cast<std::size_t>(c.rate) / 4; // a quarter second
        WriteSound(dir / c.file, c.format, c.channels, c.rate, Ramp(frames * c.channels));
        const auto clip = AudioClip::Load(dir / c.file);
        EXPECT_EQ(clip->format(), c.expected) << c.file;
        EXPECT_EQ(clip->channels(), c.channels) << c.file;
        EXPECT_EQ(clip->frequency(), c.rate) << c.file;
        EXPECT_NEAR(clip->length(), 0.25f, 0.01f) << c.file; // compressed formats may pad a little
        EXPECT_EQ(clip->name(), std::filesystem::path(c.file).stem().string());
    }
    // 16-bit samples arrive exactly as written.
    const auto clip = AudioClip::Load(dir / "mono16.wav");
    ASSERT_EQ(clip->samples(), 11025);
    // Ramp starts at -0.5, half of full scale, which is -16384 in 16 bits. It crosses zero at
    // index 100, since 100 / 200 - 0.5 = 0.
    EXPECT_EQ(clip->pcm16()[0], -16384);
    EXPECT_EQ(clip->pcm16()[100], 0);
    // A clip fills only the view of its own format, so the float view of an Int16 clip is empty.
    EXPECT_TRUE(clip->pcmFloat().empty());
}

// Each file fails for a different reason: four channels, no frames, no sound data, no file. All
// must end in the same exception type.
TEST(AudioClipTest, UnplayableFilesAreRefusedNamingTheFile) {
    TempDir dir;
    WriteSound(dir / "quad.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, 44100, Ramp(4 * 100));
    WriteSound(dir / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, {});
    std::ofstream(dir / "text.wav") << "this is not a sound";
    for (const char* f : {"quad.wav", "empty.wav", "text.wav", "missing.wav"}) {
        try {
            AudioClip::Load(dir / f);
            // Records a failure without leaving the loop, so the remaining files are still tried.
            ADD_FAILURE() << f << " was accepted";
        } catch (const AudioClipError& e) {
            EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
        }
    }
}

// What is wrong is said in words: a sample that is not a number (and where), a path that is a
// folder or cannot be read; bytes of a damaged file never reach the message raw.
TEST(AudioClipTest, RefusalsSayWhatIsWrongAndWhere) {
    TempDir dir;
    std::vector<float> nan = Ramp(2 * 4800);
    // Samples are interleaved, so index 2 * 2400 + 1 is the second channel of frame 2400, and 2400
    // / 48000 = 0.050 s. The expected message counts frames from 0 but channels from 1.
    nan[2 * 2400 + 1] = std::numeric_limits<float>::quiet_NaN();
    // Written as float because integer formats have no way to store a NaN or an infinity.
    WriteSound(dir / "nan.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, nan);
    std::vector<float> inf = Ramp(4800);
    inf[10] = -std::numeric_limits<float>::infinity();
    WriteSound(dir / "inf.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, inf);
    std::filesystem::create_directory(dir / "folder.wav");
    // Control bytes sit both in the name and in the content. The name must come back escaped as
    // visible text, and the content starts with RIFF so that it resembles a WAV file at first.
    std::ofstream(dir / "junk\x01\x1b[31m.wav") << "RIFF\x01\x02\x1b[2J junk";
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"nan.wav", "not a finite number at frame 2400 (0.050 s, channel 2)"},
        {"inf.wav", "not a finite number at frame 10"},
        {"folder.wav", "is a directory"},
        {"missing.wav", "does not exist"},
        {"junk\x01\x1b[31m.wav", "junk\\x01\\x1b[31m.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            AudioClip::Load(dir / c.file);
            ADD_FAILURE() << "accepted";
        } catch (const AudioClipError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would
            // be negative there and fail the comparison. Line breaks and tabs are refused along
            // with the other control bytes.
            for (const char b : what) EXPECT_TRUE(static_cast<unsigned char>(b) >= 0x20) << what;
        }
    }
    // Root can read a file whatever its mode, so the refusal can only be provoked as another user.
    if (geteuid() != 0) {
        WriteSound(dir / "locked.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, Ramp(100));
        std::filesystem::permissions(dir / "locked.wav", std::filesystem::perms::none);
        // The inner catch looks at the message and throws on, because EXPECT_THROW itself checks
        // only the type.
        EXPECT_THROW(
            try { AudioClip::Load(dir / "locked.wav"); } catch (const AudioClipError& e) {
                EXPECT_NE(std::string(e.what()).find("cannot be read (permission denied)"), std::string::npos) << e.what();
                throw;
            },
            AudioClipError);
    }
    // Clips made in code are held to the same rule.
    EXPECT_THROW(AudioClip::FromFloat("made", {0.f, std::numeric_limits<float>::quiet_NaN()}, 1, 44100), AudioClipError);
}

// A clip from a file may let go of its samples (the sound device has its own copy); asked for them
// again, it reads the file anew, and a file that no longer gives the same clip silences it with
// one error, not one per play.
TEST(AudioClipTest, LetGoSamplesAreReadAgainAndAChangedFileSaysSoOnce) {
    TempDir dir;
    WriteSound(dir / "blip.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, Ramp(2 * 1000));
    const auto clip = AudioClip::Load(dir / "blip.wav");
    // Copied out while the samples are held, to compare with what is read after the release.
    const std::vector<std::int16_t> first(clip->pcm16().begin(), clip->pcm16().end());
    clip->ReleaseSamples();
    // Must be asked before pcm16() is called again, since that call brings the samples back.
    EXPECT_FALSE(clip->holdsSamples());
    EXPECT_EQ(clip->samples(), 1000) << "what the clip knows of itself stays";
    // samples() counts frames, so the size is 2 channels * 1000 frames * 2 bytes = 4000 bytes.
    EXPECT_EQ(clip->byteSize(), 2u * 1000u * sizeof(std::int16_t));
    EXPECT_EQ(std::vector<std::int16_t>(clip->pcm16().begin(), clip->pcm16().end()), first);
    EXPECT_TRUE(clip->holdsSamples());

    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The mono case keeps the 2000 values and the rate but spreads them over 2000 frames, so an
    // equal amount of data is not enough to count as the same clip.
    const Case cases[] = {
        {"shorter", [&] { WriteSound(dir / "blip.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, Ramp(2 * 400)); }},
        {"mono", [&] { WriteSound(dir / "blip.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, Ramp(2000)); }},
        {"removed", [&] { std::filesystem::remove(dir / "blip.wav"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Written anew for each case, because the case before left the file altered or removed.
        WriteSound(dir / "blip.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, Ramp(2 * 1000));
        const auto again = AudioClip::Load(dir / "blip.wav", "blip");
        again->ReleaseSamples();
        c.apply();
        // Starts after the load and the change, so it covers just the attempts to read the samples
        // again.
        audio_test::LogCapture log;
        // Three requests follow but a single error is expected, so the clip has to remember that
        // reading failed.
        EXPECT_TRUE(again->pcm16().empty());
        EXPECT_FALSE(again->EnsureSamples());
        EXPECT_TRUE(again->pcmFloat().empty());
        const auto errors = log.At(spdlog::level::err);
        // Fatal, because errors[0] is read next and must exist.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("'blip' plays silently"), std::string::npos) << errors[0];
    }

    // A clip made in code has nowhere to read its samples from again: it keeps them.
    const auto made = AudioClip::FromPcm16("made", std::vector<std::int16_t>(100, 7), 1, 8000);
    made->ReleaseSamples();
    EXPECT_TRUE(made->holdsSamples());
    EXPECT_EQ(made->pcm16()[99], 7);
}

// The refusals cover no samples, three samples that do not divide into stereo frames, three
// channels, and a rate of 10 Hz.
TEST(AudioClipTest, ClipsMadeInCodeMustBeWholePlayableFrames) {
    EXPECT_THROW(AudioClip::FromFloat("none", {}, 1, 48000), AudioClipError);
    EXPECT_THROW(AudioClip::FromFloat("odd", {0.f, 0.f, 0.f}, 2, 48000), AudioClipError);
    EXPECT_THROW(AudioClip::FromFloat("surround", std::vector<float>(6), 3, 48000), AudioClipError);
    EXPECT_THROW(AudioClip::FromPcm16("slow", std::vector<std::int16_t>(10), 1, 10), AudioClipError);
    // 48000 samples in 2 channels are 24000 frames, which last 0.5 s at 48000 Hz.
    const auto ok = AudioClip::FromPcm16("ok", std::vector<std::int16_t>(48000), 2, 48000);
    EXPECT_EQ(ok->samples(), 24000);
    EXPECT_FLOAT_EQ(ok->length(), 0.5f);
}

// Points the asset database at a folder for one test, then back at the game's assets.
class AssetRoot {
public:
    explicit AssetRoot(const std::filesystem::path& root) {
        // Several tests register the types, so in one process this call has to bear being
        // repeated.
        RegisterAudioTypes();
        AssetDatabase::Get().SetRoot(root);
    }
    // The database is shared by the whole process: a root left on a temporary folder would mislead
    // later tests such as EveryGameSoundDecodes.
    ~AssetRoot() { AssetDatabase::Get().SetRoot(AssetDatabase::DefaultRoot()); }
};

TEST(AudioClipAssetTest, ClipsAreNamedByTheirFileUnderAudioWithOrWithoutExtension) {
    TempDir dir;
    WriteSound(dir / "audio/beep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, Ramp(4410));
    WriteSound(dir / "audio/ui/tick.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, Ramp(4410));
    // A valid sound placed above audio/, so that refusing "../outside" can only be about where it
    // lies, not about its content.
    WriteSound(dir / "outside.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, Ramp(4410));
    // Declared after dir and so destroyed before it: the database turns away from the folder
    // first.
    AssetRoot root(dir.path());
    auto& db = AssetDatabase::Get();

    const AudioClip* beep = db.Get<AudioClip>("clip", "beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_NEAR(beep->length(), 0.1f, 1e-4f);
    EXPECT_EQ(db.Get<AudioClip>("clip", "beep"), beep) << "loaded once, then shared";
    EXPECT_NE(db.Get<AudioClip>("clip", "beep.wav"), nullptr);
    EXPECT_EQ(db.Get<AudioClip>("clip", "ui/tick")->channels(), 1);

    // "beep.ogg" must not fall back to beep.wav: an extension, once given, has to match.
    for (const char* bad : {"nothing", "beep.ogg", "../outside", "../outside.wav", "/etc/passwd"}) {
        try {
            db.Load("clip", bad);
            ADD_FAILURE() << bad << " was found";
        } catch (const AssetError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
}

TEST(AudioClipAssetTest, EveryGameSoundDecodes) {
    RegisterAudioTypes();
    auto& db = AssetDatabase::Get();
    const auto folder = db.Resolve("audio");
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        auto rel = std::filesystem::relative(entry.path(), folder);
        // Takes the extension off, so the clip is looked up by its path under audio, the way
        // "ui/tick" is above.
        rel.replace_extension();
        SCOPED_TRACE(rel.string());
        const AudioClip* clip = db.Get<AudioClip>("clip", rel.string());
        EXPECT_GT(clip->length(), 0.01f);
        EXPECT_LT(clip->length(), 10.f);
        ++count;
    }
    // Without this, an empty folder would pass with nothing checked.
    EXPECT_GT(count, 0);
}

} // namespace
