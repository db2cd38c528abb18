#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <span>

#include "platform/audio/AudioSubsystem.h"
#include "platform/core/Describe.h"
#include "platform/core/Log.h"
#include "platform/loop/FileArrivals.h"

namespace platform {
namespace {

// The clip keeps the file's precision: 8/16-bit PCM as 16-bit, the rest as float.
bool DecodesTo16Bit(int sfFormat) {
    // The mask strips the container and byte order, leaving the sample encoding, so 16-bit samples
    // are treated alike whatever file type wraps them. 24-bit PCM, for one, falls to the default
    // and becomes float.
    switch (sfFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16: return true;
    default: return false;
    }
}

// Refuses clips that no device could play, before anything is kept.
void Check(const std::string& name, int channels, int frequency, std::size_t sampleCount) {
    // Must come first: it rules out zero channels before the remainder below divides by them.
    if (channels < 1 || channels > AudioClip::kMaxChannels)
        throw AudioClipError(fmt::format("the clip '{}' has {} channels; only mono and stereo clips can be played", name, channels));
    if (frequency < AudioClip::kMinFrequency || frequency > AudioClip::kMaxFrequency)
        throw AudioClipError(fmt::format("the clip '{}' has a sample rate of {} Hz (expected {} to {})", name, frequency,
                                         AudioClip::kMinFrequency, AudioClip::kMaxFrequency));
    if (sampleCount == 0) throw AudioClipError(fmt::format("the clip '{}' has no samples", name));
    // Five samples in a stereo clip, for example, would leave a last frame with only one channel.
    if (sampleCount % static_cast<std::size_t>(channels) != 0)
        throw AudioClipError(
            fmt::format("the clip '{}' has {} samples, not a whole number of {}-channel frames", name, sampleCount, channels));
}

// The index of the first sample that is NaN or infinite; samples.size() when there is none.
std::size_t FirstNonFinite(std::span<const float> samples) {
    // Samples are counted across channels, so a caller who wants the frame must divide the index
    // by the channel count.
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!std::isfinite(samples[i])) return i;
    return samples.size();
}

constexpr char kStandInMark[8] = {'z', 'S', 'n', 'd', 'L', 'a', 'T', 'e'};
// The mark's 8 bytes, then channels (4), frequency (4), frames (8) and one format byte: 8 + 4 + 4
// + 8 + 1 = 25.
constexpr std::size_t kStandInSize = 25;

// The list is built on first use and holds plain pointers that own nothing, so a clip has to leave
// it before it is destroyed.
std::vector<const AudioClip*>& ArrivingList() {
    static std::vector<const AudioClip*> clips;
    return clips;
}
void StopArriving(const AudioClip* clip) {
    auto& list = ArrivingList();
    list.erase(std::remove(list.begin(), list.end(), clip), list.end());
}

// Lets a unique_ptr own the handle, so the throws in Decode still close the file.
struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

} // namespace

void AudioClip::DescribeType(TypeBuilder<AudioClip>& t) {
    t.Module(TypeModule::Platform).Flags(TypeFlag::Asset);
    t.Property<const std::string&>("name", &AudioClip::name)
        .Property<float>("length", &AudioClip::length)
        .Property<std::int64_t>("samples", &AudioClip::samples)
        .Property<int>("channels", &AudioClip::channels)
        .Property<int>("frequency", &AudioClip::frequency);
}

// The format says which of the two vectors counts, and the other must be empty. The length is
// derived from the samples: 88200 of them in stereo make 44100 frames.
AudioClip::AudioClip(std::string name, SampleFormat format, int channels, int frequency, std::vector<std::int16_t> pcm16,
                     std::vector<float> pcmFloat)
    : name_(std::move(name)), format_(format), channels_(channels), frequency_(frequency), pcm16_(std::move(pcm16)),
      pcmFloat_(std::move(pcmFloat)) {
    const std::size_t count = format_ == SampleFormat::Int16 ? pcm16_.size() : pcmFloat_.size();
    if ((format_ == SampleFormat::Int16 && !pcmFloat_.empty()) || (format_ == SampleFormat::Float32 && !pcm16_.empty()))
        throw AudioClipError(fmt::format("the clip '{}' holds samples of both formats", name_));
    Check(name_, channels_, frequency_, count);
    if (const std::size_t bad = FirstNonFinite(pcmFloat_); bad < pcmFloat_.size())
        throw AudioClipError(fmt::format("the clip '{}' has a sample that is not a finite number (sample {})", name_, bad));
    frames_ = static_cast<std::int64_t>(count / static_cast<std::size_t>(channels_));
}

AudioClip::AudioClip(std::string name, const StandIn& standIn, std::filesystem::path file)
    : name_(std::move(name)), format_(standIn.format), channels_(standIn.channels), frequency_(standIn.frequency),
      frames_(standIn.frames), file_(std::move(file)), released_(true), arriving_(true), arrivalsSeen_(FilesArrived()) {
    Check(name_, channels_, frequency_, static_cast<std::size_t>(frames_) * static_cast<std::size_t>(channels_));
    // Comes after Check on purpose: if Check throws, the destructor does not run, and an entry
    // made earlier would be left pointing at a dead object.
    ArrivingList().push_back(this);
}

AudioClip::~AudioClip() {
    if (arriving_) StopArriving(this);
    AudioSubsystem::ForgetClip(*this);
}

const std::vector<const AudioClip*>& AudioClip::Arriving() { return ArrivingList(); }

// Compares counters only, without touching the disk. True means some file has arrived since the
// last look, not necessarily this one.
bool AudioClip::mayHaveArrived() const { return arriving_ && arrivalsSeen_ != FilesArrived(); }

bool AudioClip::ReadStandIn(const std::filesystem::path& file, StandIn& out) {
    std::ifstream in(file, std::ios::binary);
    unsigned char b[kStandInSize + 1] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    if (in.gcount() != static_cast<std::streamsize>(kStandInSize) || std::memcmp(b, kStandInMark, sizeof kStandInMark) != 0)
        return false;
    // Reads a little-endian number from its highest byte down. The bytes 44 AC 00 00 (hex) at
    // offset 12 give 0xAC44, a frequency of 44100.
    const auto le = [&b](std::size_t at, int bytes) {
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
        return v;
    };
    const std::uint64_t channels = le(8, 4), frequency = le(12, 4), frames = le(16, 8);
    const unsigned format = b[24];
    // Within what any file may hold, so the clip's checks see ordinary numbers.
    constexpr std::uint64_t kMaxFrames = std::uint64_t{kMaxSeconds} * kMaxFrequency;
    // Only the upper bounds, the format and an empty length are tested here. Zero channels or too
    // low a frequency still pass, and Check refuses them when the clip is constructed.
    if (format > 1 || channels > kMaxChannels || frequency > kMaxFrequency || frames == 0 || frames > kMaxFrames) return false;
    out.format = format == 0 ? SampleFormat::Int16 : SampleFormat::Float32;
    out.channels = static_cast<int>(channels);
    out.frequency = static_cast<int>(frequency);
    out.frames = static_cast<std::int64_t>(frames);
    return true;
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, std::vector<float> samples, int channels, int frequency) {
    return std::make_shared<AudioClip>(std::move(name), SampleFormat::Float32, channels, frequency, std::vector<std::int16_t>{},
                                       std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, std::vector<std::int16_t> samples, int channels, int frequency) {
    return std::make_shared<AudioClip>(std::move(name), SampleFormat::Int16, channels, frequency, std::move(samples),
                                       std::vector<float>{});
}

AudioClip::Decoded AudioClip::Decode(const std::filesystem::path& file) {
    const std::string shown = Printable(file.string());
    if (const std::string why = WhyNotReadable(file); !why.empty())
        throw AudioClipError(fmt::format("cannot read the sound file '{}': {}", shown, why));
    // libsndfile expects the format field to be zero when it opens a file for reading and is to
    // detect the format itself.
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> f(sf_open(file.c_str(), SFM_READ, &info));
    // With no handle to ask, a null argument fetches the error of the failed open.
    if (!f) throw AudioClipError(fmt::format("cannot read the sound file '{}': {}", shown, Printable(sf_strerror(nullptr))));
    if (info.channels < 1 || info.channels > kMaxChannels)
        throw AudioClipError(
            fmt::format("the sound file '{}' has {} channels; only mono and stereo clips can be played", shown, info.channels));
    if (info.frames <= 0) throw AudioClipError(fmt::format("the sound file '{}' has no samples", shown));
    // Half a gigabyte of samples is far beyond any sound the game has; refuse rather than exhaust memory.
    constexpr sf_count_t kMaxSamples = sf_count_t{1} << 27;
    // Dividing the limit avoids an overflow that multiplying the header's numbers could cause. For
    // stereo it allows 67108864 frames.
    if (info.frames > kMaxSamples / info.channels)
        throw AudioClipError(fmt::format("the sound file '{}' is too long ({} frames)", shown, info.frames));
    // Refused from its header, before anything is decoded: a sound longer than the game could want.
    if (info.samplerate > 0 && info.frames > static_cast<sf_count_t>(kMaxSeconds) * info.samplerate)
        throw AudioClipError(fmt::format("the sound file '{}' lasts {:.1f} s; a clip lasts at most {} s", shown,
                                         static_cast<double>(info.frames) / info.samplerate, kMaxSeconds));

    const std::size_t count = static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels);
    Decoded d;
    d.channels = info.channels;
    d.frequency = info.samplerate;
    sf_count_t read = 0;
    const bool as16 = DecodesTo16Bit(info.format);
    d.format = as16 ? SampleFormat::Int16 : SampleFormat::Float32;
    if (as16) {
        d.pcm16.resize(count);
        read = sf_readf_short(f.get(), d.pcm16.data(), info.frames);
    } else {
        d.pcmFloat.resize(count);
        read = sf_readf_float(f.get(), d.pcmFloat.data(), info.frames);
    }
    if (read <= 0)
        throw AudioClipError(fmt::format("cannot decode the sound file '{}': {}", shown, Printable(sf_strerror(f.get()))));
    // A file whose header promises more than it holds keeps what could be read.
    const std::size_t got = static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels);
    // The read count is in frames, so it was multiplied by the channels. If a stereo header
    // promises 1000 frames and 900 decode, 1800 samples stay; the unused vector stays empty, as
    // the constructor demands.
    d.pcm16.resize(as16 ? got : 0);
    d.pcmFloat.resize(as16 ? 0 : got);
    // A float file can hold NaN or infinity, which would play as full-scale clicks.
    if (const std::size_t bad = FirstNonFinite(d.pcmFloat); bad < d.pcmFloat.size()) {
        // Sample 7 of a stereo file is frame 3, and 7 % 2 + 1 makes it channel 2 in the message.
        const std::size_t frame = bad / static_cast<std::size_t>(info.channels);
        throw AudioClipError(fmt::format("the sound file '{}' has a sample that is not a finite number at frame {} "
                                         "({:.3f} s, channel {})",
                                         shown, frame, static_cast<double>(frame) / info.samplerate,
                                         bad % static_cast<std::size_t>(info.channels) + 1));
    }
    return d;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string name) {
    if (name.empty()) name = file.stem().string();
    if (StandIn standIn; WhyNotReadable(file).empty() && ReadStandIn(file, standIn))
        return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), standIn, file));
    Decoded d = Decode(file);
    auto clip =
        std::make_shared<AudioClip>(std::move(name), d.format, d.channels, d.frequency, std::move(d.pcm16), std::move(d.pcmFloat));
    // Remembering the path is what allows the samples to be released and decoded again.
    clip->file_ = file;
    return clip;
}

void AudioClip::ReleaseSamples() const {
    // A clip made from samples in memory has no file to get them back from, so it keeps them.
    if (file_.empty()) return;
    // Swapping with an empty temporary gives the memory back, whereas clear would keep the
    // capacity.
    std::vector<std::int16_t>().swap(pcm16_);
    std::vector<float>().swap(pcmFloat_);
    released_ = true;
}

// Returns true once the samples are in memory, decoding them if needed. False means either that
// the file is still on its way, so a later call may succeed, or that reading failed for good.
bool AudioClip::EnsureSamples() const {
    if (!released_) return true;
    // A failure is remembered, so the file is not decoded and the error not logged again on every
    // call.
    if (rereadFailed_) return false;
    if (arriving_) {
        if (!mayHaveArrived()) return false;
        // Noted before the file is read, so an arrival during the read changes the count again and
        // leads to another look.
        arrivalsSeen_ = FilesArrived();
        if (StandIn standIn; ReadStandIn(file_, standIn)) return false;
    }
    try {
        Decoded d = Decode(file_);
        const std::size_t count = d.format == SampleFormat::Int16 ? d.pcm16.size() : d.pcmFloat.size();
        // A file that arrived late counts its own frames (its stand-in's count is the encoder's).
        const bool sameLength = arriving_ || count == static_cast<std::size_t>(frames_) * static_cast<std::size_t>(channels_);
        // The properties given out since loading must stay true, so a file with another format,
        // channel count or rate is refused. The length may differ only for a file that arrived
        // late.
        if (d.format != format_ || d.channels != channels_ || d.frequency != frequency_ || !sameLength)
            throw AudioClipError(fmt::format("the sound file '{}' is not the one read at the start", Printable(file_.string())));
        if (arriving_) {
            frames_ = static_cast<std::int64_t>(count / static_cast<std::size_t>(channels_));
            arriving_ = false;
            StopArriving(this);
        }
        pcm16_ = std::move(d.pcm16);
        pcmFloat_ = std::move(d.pcmFloat);
        released_ = false;
        return true;
    } catch (const AudioClipError& e) {
        // A file that arrived but cannot be used also ends the wait, or the clip would stay on the
        // arriving list.
        if (arriving_) {
            arriving_ = false;
            StopArriving(this);
        }
        rereadFailed_ = true;
        Log::Logger().error("The clip '{}' plays silently: {}", Printable(name_), e.what());
        return false;
    }
}

} // namespace platform
