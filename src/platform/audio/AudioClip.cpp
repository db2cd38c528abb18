#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include <fmt/format.h>
#include <cmath>
#include <limits>
#include <span>

#include "platform/audio/AudioSubsystem.h"
#include "platform/core/Describe.h"

namespace platform {
namespace {

// The clip keeps the file's precision: 8/16-bit PCM as 16-bit, the rest as float.
bool DecodesTo16Bit(int sfFormat) {
    switch (sfFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
        return true;
    default:
        return false;
    }
}

// Refuses clips that no device could play, before anything is kept.
void Check(const std::string& name, int channels, int frequency, std::size_t sampleCount) {
    if (channels < 1 || channels > AudioClip::kMaxChannels)
        throw AudioClipError(fmt::format("the clip '{}' has {} channels; only mono and stereo clips can be played", name, channels));
    if (frequency < AudioClip::kMinFrequency || frequency > AudioClip::kMaxFrequency)
        throw AudioClipError(fmt::format("the clip '{}' has a sample rate of {} Hz (expected {} to {})", name, frequency,
                                         AudioClip::kMinFrequency, AudioClip::kMaxFrequency));
    if (sampleCount == 0) throw AudioClipError(fmt::format("the clip '{}' has no samples", name));
    if (sampleCount % static_cast<std::size_t>(channels) != 0)
        throw AudioClipError(fmt::format("the clip '{}' has {} samples, not a whole number of {}-channel frames", name,
                                         sampleCount, channels));
}

// The index of the first sample that is NaN or infinite; samples.size() when there is none.
std::size_t FirstNonFinite(std::span<const float> samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!std::isfinite(samples[i])) return i;
    return samples.size();
}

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

AudioClip::~AudioClip() { AudioSubsystem::ForgetClip(*this); }

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, std::vector<float> samples, int channels, int frequency) {
    return std::make_shared<AudioClip>(std::move(name), SampleFormat::Float32, channels, frequency,
                                       std::vector<std::int16_t>{}, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, std::vector<std::int16_t> samples, int channels,
                                                int frequency) {
    return std::make_shared<AudioClip>(std::move(name), SampleFormat::Int16, channels, frequency, std::move(samples),
                                       std::vector<float>{});
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string name) {
    if (name.empty()) name = file.stem().string();
    const std::string shown = Printable(file.string());
    if (const std::string why = WhyNotReadable(file); !why.empty())
        throw AudioClipError(fmt::format("cannot read the sound file '{}': {}", shown, why));
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> f(sf_open(file.c_str(), SFM_READ, &info));
    if (!f)
        throw AudioClipError(
            fmt::format("cannot read the sound file '{}': {}", shown, Printable(sf_strerror(nullptr))));
    if (info.channels < 1 || info.channels > kMaxChannels)
        throw AudioClipError(fmt::format("the sound file '{}' has {} channels; only mono and stereo clips can be played",
                                         shown, info.channels));
    if (info.frames <= 0) throw AudioClipError(fmt::format("the sound file '{}' has no samples", shown));
    // Half a gigabyte of samples is far beyond any sound the game has; refuse rather than exhaust memory.
    constexpr sf_count_t kMaxSamples = sf_count_t{1} << 27;
    if (info.frames > kMaxSamples / info.channels)
        throw AudioClipError(fmt::format("the sound file '{}' is too long ({} frames)", shown, info.frames));

    const std::size_t count = static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels);
    std::vector<std::int16_t> pcm16;
    std::vector<float> pcmFloat;
    sf_count_t read = 0;
    const bool as16 = DecodesTo16Bit(info.format);
    if (as16) {
        pcm16.resize(count);
        read = sf_readf_short(f.get(), pcm16.data(), info.frames);
    } else {
        pcmFloat.resize(count);
        read = sf_readf_float(f.get(), pcmFloat.data(), info.frames);
    }
    if (read <= 0)
        throw AudioClipError(
            fmt::format("cannot decode the sound file '{}': {}", shown, Printable(sf_strerror(f.get()))));
    // A file whose header promises more than it holds keeps what could be read.
    const std::size_t got = static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels);
    pcm16.resize(as16 ? got : 0);
    pcmFloat.resize(as16 ? 0 : got);
    // A float file can hold NaN or infinity, which would play as full-scale clicks.
    if (const std::size_t bad = FirstNonFinite(pcmFloat); bad < pcmFloat.size()) {
        const std::size_t frame = bad / static_cast<std::size_t>(info.channels);
        throw AudioClipError(fmt::format("the sound file '{}' has a sample that is not a finite number at frame {} "
                                         "({:.3f} s, channel {})",
                                         shown, frame, static_cast<double>(frame) / info.samplerate,
                                         bad % static_cast<std::size_t>(info.channels) + 1));
    }
    return std::make_shared<AudioClip>(std::move(name), as16 ? SampleFormat::Int16 : SampleFormat::Float32, info.channels,
                                       info.samplerate, std::move(pcm16), std::move(pcmFloat));
}

} // namespace platform
