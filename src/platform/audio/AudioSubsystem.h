#pragma once
// The audio subsystem: the sound device and the sources that play on it.
//
// Back ends:
//   openal    the default output device (or one named in AudioSettings::device);
//   loopback  OpenAL Soft's loopback device, rendering on the frame thread into memory: each frame
//             renders exactly the frame's unscaled time in samples (48 kHz stereo float by
//             default), so a headless run on the virtual clock always renders the same samples.
//             With a record file, everything rendered goes into that WAV file (16-bit).
//   none      no device; sources play silently for their length ÷ pitch of unscaled time.
// A clip whose file is still on its way (see AudioClip) plays silently too; once its file has
// arrived it is decoded and handed to the device (one clip a frame), and a source still playing
// it (a loop above all) goes on from there with sound.
// A device that cannot be opened falls back to `none` with one warning.
//
// Program wiring, for `--audio openal|loopback|none` and `--audio-out FILE.wav`:
//   engine.AddSubsystem(AudioSubsystem::FromOptions(options.audio, options.audioOut));
// Only one audio subsystem exists at a time. Each frame it runs in the Render phase: it updates
// the playing sources (gain, pitch, loop, finished ones go back to the pool), then the loopback
// renders. Shutdown stops every sound and finishes the recording.
//
// What a back end provides: a device (OpenALDevice for openal and loopback) that opens or
// reports failure, makes a voice per AudioSource with gain, pitch, loop, play, stop and is-playing,
// and, for loopback, renders a given number of samples on the frame thread; `none` provides only
// the clock of a playing source.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/Subsystem.h"

namespace platform {

class AudioClip;
class AudioSource;
class OpenALDevice;
class WavRecorder;

class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class AudioBackend : std::uint8_t { OpenAL, Loopback, None };

// "openal", "loopback", "none".
const char* AudioBackendName(AudioBackend b);
std::optional<AudioBackend> ParseAudioBackend(std::string_view name);

struct AudioSettings {
    AudioBackend backend = AudioBackend::OpenAL;
    std::string device; // the device to open; empty: the default one
    std::string recordFile; // loopback: record the run into this WAV file
    int sampleRate = 48000; // loopback: frames rendered per second of unscaled time
};

class AudioSubsystem final : public Subsystem {
public:
    static constexpr int kChannels = 2;

    // Opens the device (falling back to `none` with one warning). A sound server's device opens
    // on a worker, so the window's first picture does not wait for it; it is taken once the first
    // frame is on screen (the end of the first frame; in the page, which shows a frame only after
    // it, the end of the second), or sooner when something needs it (a sound whose file is there
    // starts, a question about the device). Throws AudioError when a record
    // file is asked for without the loopback back end, or cannot be written, and std::logic_error
    // when another audio subsystem exists.
    explicit AudioSubsystem(AudioSettings settings = {});
    ~AudioSubsystem() override;
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;

    // From the command line: backend "openal" | "loopback" | "none" (anything else: AudioError);
    // a non-empty `audioOut` records the run and needs "loopback".
    static std::unique_ptr<AudioSubsystem> FromOptions(std::string_view backend, const std::string& audioOut);

    // The running subsystem, or nullptr.
    static AudioSubsystem* Current();

    const char* name() const override { return "audio"; }
    void Render(Scene& scene) override;
    void FrameEnd(Scene& scene) override;
    void Shutdown(Scene& scene) override;

    AudioBackend requestedBackend() const { return settings_.backend; }
    // What is really in use (None after a fallback).
    AudioBackend backend() const {
        TakeDevice();
        return backend_;
    }
    const std::string& deviceName() const;
    bool recording() const;

    // Output sample frames per second (0 with `none`).
    int sampleRate() const;
    // Loopback: the interleaved stereo samples rendered in the latest frame, and the count of
    // frames rendered since the subsystem started.
    std::span<const float> lastRendered() const { return {rendered_.data(), lastFrames_ * kChannels}; }
    std::uint64_t renderedFrames() const { return renderedTotal_; }

    // Sources that are playing (on the device or silently).
    std::size_t playingCount() const { return active_.size(); }
    // Pooled device sources, free and in use.
    std::size_t voiceCount() const;

    // A clip is going away: the device drops its copy (called by ~AudioClip).
    static void ForgetClip(const AudioClip& clip);

private:
    friend class AudioSource;
    void Start(AudioSource& s);
    void Stop(AudioSource& s);
    bool VoicePlaying(const AudioSource& s) const;
    float VoiceTime(const AudioSource& s) const;
    bool Update(AudioSource& s, double now); // false when the sound has ended
    void Remove(AudioSource& s);
    void StopAll();

    // Plays a source that started silently, its clip's file on its way, from where its clock is.
    void StartArrived(AudioSource& s, double now);
    // Puts the source's playing clip on a voice of the device at its rate, looping as it does;
    // false (and no voice) when none is free or the device refuses.
    bool StartVoice(AudioSource& s);
    // Sounds whose files came after the start: one a frame is decoded and handed to the device,
    // once the files are said to have arrived.
    void TakeArrivedClips();

    // The device being opened on a worker, taken into device_ (with its warning when it failed).
    void TakeDevice() const;
    OpenALDevice* Device() const {
        TakeDevice();
        return device_.get();
    }

    AudioSettings settings_;
    mutable AudioBackend backend_ = AudioBackend::None;
    mutable std::unique_ptr<OpenALDevice> device_;
    struct PendingDevice; // the device while a worker opens it
    mutable std::unique_ptr<PendingDevice> pending_;
    std::unique_ptr<WavRecorder> recorder_;
    std::vector<AudioSource*> active_;
    std::vector<float> rendered_; // room for the longest frame
    std::size_t lastFrames_ = 0;
    std::uint64_t renderedTotal_ = 0;
    double clockStart_ = 0; // unscaled time at which rendering started
    double lastNow_ = 0;
};

} // namespace platform
