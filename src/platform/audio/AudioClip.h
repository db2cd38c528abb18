#pragma once
// A sound, decoded into memory: 16-bit or 32-bit float PCM, mono or stereo, interleaved. A file
// is decoded (and so checked) whole at load; once the sound device holds its own copy of the
// samples, or when no device runs to play them, the clip lets go of its own.
//
// As an asset (kind "clip", see RegisterAudioTypes) a clip is named by its file under
// assets/audio, with or without the extension: "cut_1" finds assets/audio/cut_1.wav (then .ogg,
// .flac, .mp3, in that order), "cut_1.wav" names the file exactly, "ui/click" looks in a
// subfolder. Scene files use the name without the extension.
//
// A sound file still on its way (the browser page fetches the game's sounds behind its main menu
// and writes each over a stand-in) is a stand-in of 25 bytes: the mark "zSndLaTe", then the sound
// as its file will decode, little-endian: channels (u32), sample rate (u32), frames (u64) and the
// sample format (u8: 0 16-bit, 1 float). Its clip loads from the stand-in without samples and
// plays silently (by its clock) until the file has arrived (NoteFilesArrived, see FileArrivals.h); the
// file is then decoded the first time its samples are asked for.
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
    // The longest clip a sound file may hold (the game's music loops are far shorter).
    static constexpr int kMaxSeconds = 60;

    // Decodes a sound file. `name` defaults to the file's stem.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, std::string name = {});
    // A clip made in code (tests, generated tones). `samples` are interleaved frames of `channels`.
    static std::shared_ptr<AudioClip> FromFloat(std::string name, std::vector<float> samples, int channels, int frequency);
    static std::shared_ptr<AudioClip> FromPcm16(std::string name, std::vector<std::int16_t> samples, int channels, int frequency);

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

    // The interleaved samples of the clip's format (the other span is empty). Samples let go of
    // are read from the file again first; both are empty when that fails.
    std::span<const std::int16_t> pcm16() const {
        return EnsureSamples() ? std::span<const std::int16_t>(pcm16_) : std::span<const std::int16_t>();
    }
    std::span<const float> pcmFloat() const {
        return EnsureSamples() ? std::span<const float>(pcmFloat_) : std::span<const float>();
    }
    // The size of the samples in bytes, held or not.
    std::size_t byteSize() const {
        return static_cast<std::size_t>(frames_) * static_cast<std::size_t>(channels_) *
            (format_ == SampleFormat::Int16 ? sizeof(std::int16_t) : sizeof(float));
    }

    // A clip read from a file lets go of its samples (once the sound device holds its own copy, or
    // when there is no device to play them); they are read again if they are asked for. Clips made
    // in code keep theirs.
    void ReleaseSamples() const;
    // True while the samples are in memory.
    bool holdsSamples() const { return !released_; }
    // Reads let-go samples again; false, with one error in the log, when the file no longer gives
    // the clip it gave at load (the clip then stays silent). A clip whose file is still on its way
    // answers false without a word (and without looking at the file until more files arrive).
    bool EnsureSamples() const;
    // True while the clip's file has not arrived (it was a stand-in at load and still is, as far as
    // the clip has looked).
    bool arriving() const { return arriving_; }
    // True when the clip's file is still on its way and files have arrived since the clip last
    // looked: EnsureSamples would look at the file again.
    bool mayHaveArrived() const;
    // The clips whose files are still on their way, in the order they were loaded.
    static const std::vector<const AudioClip*>& Arriving();

private:
    struct Decoded {
        SampleFormat format = SampleFormat::Int16;
        int channels = 0, frequency = 0;
        std::vector<std::int16_t> pcm16;
        std::vector<float> pcmFloat;
    };
    static Decoded Decode(const std::filesystem::path& file);
    struct StandIn {
        SampleFormat format = SampleFormat::Int16;
        int channels = 0, frequency = 0;
        std::int64_t frames = 0;
    };
    // The stand-in a file still on its way holds; false when the file is not one.
    static bool ReadStandIn(const std::filesystem::path& file, StandIn& out);
    // A clip of a file still on its way, from its stand-in.
    AudioClip(std::string name, const StandIn& standIn, std::filesystem::path file);

    std::string name_;
    SampleFormat format_;
    int channels_;
    int frequency_;
    mutable std::int64_t frames_ = 0; // a file that arrives late tells its own count
    mutable std::vector<std::int16_t> pcm16_;
    mutable std::vector<float> pcmFloat_;
    std::filesystem::path file_; // empty for clips made in code
    mutable bool released_ = false;
    mutable bool rereadFailed_ = false; // said once
    mutable bool arriving_ = false; // the file was a stand-in when last looked at
    mutable std::uint64_t arrivalsSeen_ = 0; // FilesArrived() when last looked at
};

} // namespace platform
