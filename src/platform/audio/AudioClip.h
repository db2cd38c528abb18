#pragma once
// A sound, decoded once into memory: 16-bit or 32-bit float PCM, mono or stereo, interleaved.
//
// As an asset (kind "clip", see RegisterAudioTypes) a clip is named by its file under
// assets/audio, with or without the extension: "cut_1" finds assets/audio/cut_1.wav (then .ogg,
// .flac, .mp3, in that order), "cut_1.wav" names the file exactly, "ui/click" looks in a
// subfolder. Scene files use the name without the extension.
//
// Files are decoded with libsndfile. 8- and 16-bit PCM stay 16-bit; everything else (24/32-bit
// PCM, float, compressed formats) becomes float. A file with more than two channels, no samples, a
// sample that is not a finite number, or that cannot be decoded is refused with an AudioClipError
// naming the file (and where in it); a path that is not a readable file is named for what it is.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace platform {

class AudioClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip {
    ZINTOR_REFLECT_PLAIN(AudioClip)
public:
    enum class SampleFormat : std::uint8_t { Int16, Float32 };

    static constexpr int kMaxChannels = 2;
    static constexpr int kMinFrequency = 1000;
    static constexpr int kMaxFrequency = 384000;

    // Decodes a sound file. `name` defaults to the file's stem.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, std::string name = {});
    // A clip made in code (tests, generated tones). `samples` are interleaved frames of `channels`.
    static std::shared_ptr<AudioClip> FromFloat(std::string name, std::vector<float> samples, int channels, int frequency);
    static std::shared_ptr<AudioClip> FromPcm16(std::string name, std::vector<std::int16_t> samples, int channels,
                                                int frequency);

    AudioClip(std::string name, SampleFormat format, int channels, int frequency, std::vector<std::int16_t> pcm16,
              std::vector<float> pcmFloat);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    // Tells the running audio device to drop its copy of the samples.
    ~AudioClip();

    const std::string& name() const { return name_; }
    SampleFormat format() const { return format_; }
    int channels() const { return channels_; }
    // Sample frames per second.
    int frequency() const { return frequency_; }
    // Sample frames (one sample per channel each).
    std::int64_t samples() const { return frames_; }
    // Seconds at pitch 1.
    float length() const { return static_cast<float>(lengthD()); }
    double lengthD() const { return static_cast<double>(frames_) / frequency_; }

    // The interleaved samples of the clip's format (the other span is empty).
    std::span<const std::int16_t> pcm16() const { return pcm16_; }
    std::span<const float> pcmFloat() const { return pcmFloat_; }
    std::size_t byteSize() const {
        return format_ == SampleFormat::Int16 ? pcm16_.size() * sizeof(std::int16_t) : pcmFloat_.size() * sizeof(float);
    }

private:
    std::string name_;
    SampleFormat format_;
    int channels_;
    int frequency_;
    std::int64_t frames_ = 0;
    std::vector<std::int16_t> pcm16_;
    std::vector<float> pcmFloat_;
};

} // namespace platform
