#pragma once
// The OpenAL Soft back end (used only inside the audio folder): a playback device (the system's
// default one, or one by name) or a loopback device that renders into memory on the frame thread.
//
// Voices are pooled OpenAL sources, made when the device opens and reused; each clip is uploaded
// into one OpenAL buffer the first time it plays and kept until the clip goes away. After warm-up,
// starting and updating voices allocates nothing of ours.
//
// Every voice plays in 2D: relative to the listener, no distance attenuation, not spatialised.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class AudioClip;

class OpenALDevice {
public:
    enum class Kind { Playback, Loopback };
    static constexpr int kChannels = 2; // the loopback renders interleaved stereo floats
    static constexpr int kWarmVoices = 32; // sources made when the device opens
    static constexpr int kMaxVoices = 256; // never more than this many sources
    static constexpr float kMaxGain = 16.f; // OpenAL Soft's own mixing limit (+24 dB)

    // Opens a device and its context; nullptr (with the reason in `error`) when there is none.
    // `name` empty: the default device. `sampleRate`: the loopback's rendering rate.
    static std::unique_ptr<OpenALDevice> Open(Kind kind, const std::string& name, int sampleRate, std::string& error);
    // Open on a worker thread (opening a sound server's device takes a while), taken with get();
    // in the browser, where there are no threads, it opens at get().
    struct Opening {
        std::unique_ptr<OpenALDevice> device;
        std::string error;
    };
    static std::future<Opening> OpenLater(Kind kind, std::string name, int sampleRate);
    // The frame at whose end a device opened later is taken, unless something needs it sooner:
    // the first frame once it is on screen. A window shows a frame in its Render phase (1); the
    // browser shows one only after the frame's code has returned (2).
    static long TakenAtFrameEnd();
    ~OpenALDevice();
    OpenALDevice(const OpenALDevice&) = delete;
    OpenALDevice& operator=(const OpenALDevice&) = delete;

    Kind kind() const { return kind_; }
    int sampleRate() const { return sampleRate_; }
    const std::string& deviceName() const { return deviceName_; }
    std::size_t voiceCount() const { return sources_.size(); }

    // A free voice, or -1 when the device can make no more.
    int AcquireVoice();
    // Stops the voice, detaches its clip and makes it free.
    void ReleaseVoice(int voice);
    // Plays `clip` from its start on the voice. False when the clip could not be handed to OpenAL.
    bool StartVoice(int voice, const AudioClip& clip, float gain, float pitch, bool loop);
    void StopVoice(int voice);
    void SetGain(int voice, float gain);
    void SetPitch(int voice, float pitch);
    void SetLooping(int voice, bool loop);
    bool IsPlaying(int voice) const;
    // Seconds into the clip.
    float Offset(int voice) const;
    // Moves the playing voice to `seconds` into its clip.
    void SetOffset(int voice, float seconds);
    // Hands the clip to OpenAL now rather than when it first plays. False when it cannot be (its
    // file is still on its way, or unreadable).
    bool Prepare(const AudioClip& clip) { return BufferFor(clip) != 0; }

    // Stops every voice that plays the clip and deletes its buffer.
    void ForgetClip(const AudioClip& clip);

    // Loopback only: renders `frames` stereo frames (2 × frames floats) of everything playing.
    void Render(float* out, int frames);

private:
    OpenALDevice() = default;
    bool MakeVoice();
    ALuint BufferFor(const AudioClip& clip);

    Kind kind_ = Kind::Playback;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    int sampleRate_ = 0;
    std::string deviceName_;
    bool floatBuffers_ = false;
    LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;

    std::vector<ALuint> sources_;
    std::vector<const AudioClip*> voiceClip_; // what each voice holds, nullptr when none
    std::vector<int> free_;
    std::unordered_map<const AudioClip*, ALuint> buffers_;
    bool warnedVoices_ = false;
    bool warnedUpload_ = false;
};

} // namespace platform
