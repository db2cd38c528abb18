#include "platform/audio/detail/OpenALDevice.h"

#include <algorithm>
#include <cstdint>
#include <span>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#endif

#include "platform/audio/AudioClip.h"
#include "platform/audio/MasterBus.h"
#include "platform/core/DriverCall.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

std::string AlcErrorText(ALCdevice* d) {
    const ALCenum e = alcGetError(d);
    if (e == ALC_NO_ERROR) return "no device";
    const ALCchar* s = alcGetString(d, e);
    return s ? s : "unknown error";
}

// The libraries under OpenAL print what goes wrong to the terminal themselves, a dozen lines when
// a machine has no sound card. Their messages go to our log instead (at debug level), and the one
// warning the audio facility writes says why there is no sound.
#ifndef __EMSCRIPTEN__
// Where the first ALSA message of a device opening on this thread is kept (none: not opening).
thread_local std::string* alsaFirstMessage = nullptr;

void AlsaMessage(const char* file, int line, const char* function, int /*err*/, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Log::Debug("ALSA: {} ({}:{}, {})", text, file ? file : "?", line, function ? function : "?");
    if (alsaFirstMessage != nullptr && alsaFirstMessage->empty()) *alsaFirstMessage = text;
}

// Once, before OpenAL reads its settings (at its first call). OpenAL Soft of this Debian (1.19) has
// no log callback: its own log is switched off unless ALSOFT_LOGLEVEL asks for it. ALSA is loaded
// by OpenAL when it opens a device; it is the same library loaded here first, its handler ours.
void RouteLibraryMessages() {
    static const bool routed = [] {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) { // kept open: the handler stays ours
            if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&AlsaMessage);
        }
        return true;
    }();
    static_cast<void>(routed);
}

// The device opening's own explanation, for the one warning line.
struct AlsaExplains {
    std::string first;
    AlsaExplains() { alsaFirstMessage = &first; }
    ~AlsaExplains() { alsaFirstMessage = nullptr; }
    std::string Why() const { return first.empty() ? std::string() : "; ALSA: " + first; }
};
#else
void RouteLibraryMessages() {}
struct AlsaExplains {
    std::string Why() const { return {}; }
};
#endif

} // namespace

std::unique_ptr<OpenALDevice> OpenALDevice::Open(Kind kind, const std::string& name, int sampleRate, std::string& error) {
    RouteLibraryMessages();
    auto dev = std::unique_ptr<OpenALDevice>(new OpenALDevice());
    dev->kind_ = kind;
    const ALCchar* wanted = name.empty() ? nullptr : name.c_str();
    std::vector<ALCint> attrs;
    if (kind == Kind::Loopback) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            error = "this OpenAL has no loopback device (ALC_SOFT_loopback)";
            return nullptr;
        }
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported =
            reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        dev->renderSamples_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !supported || !dev->renderSamples_) {
            error = "this OpenAL lacks the loopback functions";
            return nullptr;
        }
        dev->device_ = openLoopback(wanted);
        if (!dev->device_) {
            error = AlcErrorText(nullptr);
            return nullptr;
        }
        if (!supported(dev->device_, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            error = "the loopback device cannot render " + std::to_string(sampleRate) + " Hz stereo float";
            return nullptr; // the destructor closes the device
        }
        dev->sampleRate_ = sampleRate;
        // OpenAL neither clamps nor limits float output: Render runs it through the master bus's
        // limiter. No HRTF: what is rendered is exactly the mix.
        attrs = {ALC_FREQUENCY,
                 sampleRate,
                 ALC_FORMAT_CHANNELS_SOFT,
                 ALC_STEREO_SOFT,
                 ALC_FORMAT_TYPE_SOFT,
                 ALC_FLOAT_SOFT,
                 ALC_HRTF_SOFT,
                 ALC_FALSE,
                 ALC_OUTPUT_LIMITER_SOFT,
                 ALC_FALSE,
                 0};
    } else {
        const AlsaExplains alsa;
        dev->device_ = alcOpenDevice(wanted);
        if (!dev->device_) {
            // OpenAL Soft reports a device it cannot open as out of memory: say what it is.
            alcGetError(nullptr);
            error = "no sound device can be opened" + alsa.Why();
            return nullptr;
        }
        // OpenAL Soft's own limiter keeps the device's output under full scale. (An OpenAL
        // without it, as the browser's over Web Audio, refuses the attribute.)
        if (alcIsExtensionPresent(dev->device_, "ALC_SOFT_output_limiter")) attrs = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
        else attrs = {0};
    }
    dev->context_ = alcCreateContext(dev->device_, attrs.data());
    if (!dev->context_ || !alcMakeContextCurrent(dev->context_)) {
        error = "cannot create an audio context: " + AlcErrorText(dev->device_);
        return nullptr;
    }
    if (kind == Kind::Playback) {
        ALCint rate = 0;
        alcGetIntegerv(dev->device_, ALC_FREQUENCY, 1, &rate);
        dev->sampleRate_ = rate;
    }
    if (const ALCchar* s = alcGetString(dev->device_, ALC_DEVICE_SPECIFIER)) dev->deviceName_ = s;
    dev->floatBuffers_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, MasterBus::HeadroomGain());

    dev->sources_.reserve(kMaxVoices);
    dev->voiceClip_.reserve(kMaxVoices);
    dev->free_.reserve(kMaxVoices);
    dev->buffers_.reserve(64);
    for (int i = 0; i < kWarmVoices; ++i)
        if (!dev->MakeVoice()) break;
    if (dev->sources_.empty()) {
        error = "the audio device gives no sources";
        return nullptr;
    }
    // The pool hands out the lowest voices first.
    std::reverse(dev->free_.begin(), dev->free_.end());
    return dev;
}

// Also cleans up after an Open that stopped halfway, hence the null checks. Sources let go of
// their buffers before the buffers are deleted, and the context is released before it is
// destroyed, with the device closed last.
OpenALDevice::~OpenALDevice() {
    if (context_) {
        alcMakeContextCurrent(context_);
        for (ALuint s : sources_) {
            alSourceStop(s);
            alSourcei(s, AL_BUFFER, 0);
        }
        if (!sources_.empty()) alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
        for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
}

bool OpenALDevice::MakeVoice() {
    if (sources_.size() >= static_cast<std::size_t>(kMaxVoices)) return false;
    // Clears any older error, so the test below sees only what alGenSources reports.
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return false;
    // Relative to the listener, at distance zero and without rolloff, the source is heard the same
    // wherever the listener is.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.f, 0.f, 0.f);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.f);
    // OpenAL caps a source's gain at 1 by default, which would cut off volumes above that.
    alSourcef(s, AL_MAX_GAIN, kMaxGain);
    // Left to its default, the extension would still pan mono sources in 3D.
    if (alIsExtensionPresent("AL_SOFT_source_spatialize")) alSourcei(s, AL_SOURCE_SPATIALIZE_SOFT, AL_FALSE);
    // Taken before the push, the size is the index the new source is about to get.
    free_.push_back(static_cast<int>(sources_.size()));
    sources_.push_back(s);
    voiceClip_.push_back(nullptr);
    return true;
}

// Grows the pool on demand up to kMaxVoices. A result of -1 tells the caller to play without a
// voice; the warning is given once per device.
int OpenALDevice::AcquireVoice() {
    if (free_.empty() && !MakeVoice()) {
        if (!warnedVoices_) {
            warnedVoices_ = true;
            Log::Warning("audio: all {} sound sources are in use; further sounds play silently", sources_.size());
        }
        return -1;
    }
    const int v = free_.back();
    free_.pop_back();
    return v;
}

// Detaching the buffer allows it to be deleted later. A voice must be released only once per
// acquire, or the stack would hand it to two sounds.
void OpenALDevice::ReleaseVoice(int voice) {
    StopVoice(voice);
    alSourcei(sources_[voice], AL_BUFFER, 0);
    voiceClip_[voice] = nullptr;
    free_.push_back(voice);
}

ALuint OpenALDevice::BufferFor(const AudioClip& clip) {
    if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second;
    if (!clip.EnsureSamples()) return 0;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    const bool stereo = clip.channels() == 2;
    if (clip.format() == AudioClip::SampleFormat::Int16) {
        alBufferData(b, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.pcm16().data(),
                     static_cast<ALsizei>(clip.byteSize()), clip.frequency());
    } else if (floatBuffers_) {
        alBufferData(b, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, clip.pcmFloat().data(),
                     static_cast<ALsizei>(clip.byteSize()), clip.frequency());
    } else {
        // An OpenAL without float buffers gets 16-bit samples (once per clip).
        std::vector<std::int16_t> pcm(clip.pcmFloat().size());
        std::transform(clip.pcmFloat().begin(), clip.pcmFloat().end(), pcm.begin(),
                       [](float f) { return static_cast<std::int16_t>(std::clamp(f, -1.f, 1.f) * 32767.f); });
        alBufferData(b, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip.frequency());
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    buffers_.emplace(&clip, b);
    // The device plays its own copy from here on.
    clip.ReleaseSamples();
    return b;
}

bool OpenALDevice::StartVoice(int voice, const AudioClip& clip, float gain, float pitch, bool loop) {
    const ALuint s = sources_[voice];
    alSourceStop(s);
    if (voiceClip_[voice] != &clip) {
        const ALuint b = BufferFor(clip);
        if (!b) {
            // A clip whose file could not be read again has said so itself.
            if (!warnedUpload_ && clip.holdsSamples()) {
                warnedUpload_ = true;
                Log::Warning("audio: the clip '{}' could not be handed to the sound device; it plays silently", clip.name());
            }
            alSourcei(s, AL_BUFFER, 0);
            voiceClip_[voice] = nullptr;
            return false;
        }
        {
            const DriverCall driver; // the device makes a queue entry for the buffer it is given
            alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
        }
        voiceClip_[voice] = &clip;
    }
    alSourcef(s, AL_GAIN, std::clamp(gain, 0.f, kMaxGain));
    alSourcef(s, AL_PITCH, pitch);
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourceRewind(s);
    alSourcePlay(s);
    return true;
}

void OpenALDevice::StopVoice(int voice) { alSourceStop(sources_[voice]); }

void OpenALDevice::SetGain(int voice, float gain) { alSourcef(sources_[voice], AL_GAIN, std::clamp(gain, 0.f, kMaxGain)); }

void OpenALDevice::SetPitch(int voice, float pitch) { alSourcef(sources_[voice], AL_PITCH, pitch); }

void OpenALDevice::SetLooping(int voice, bool loop) { alSourcei(sources_[voice], AL_LOOPING, loop ? AL_TRUE : AL_FALSE); }

bool OpenALDevice::IsPlaying(int voice) const {
    // If the query fails, this value stands and the voice counts as ended.
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[voice], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

float OpenALDevice::Offset(int voice) const {
    ALfloat seconds = 0.f;
    alGetSourcef(sources_[voice], AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenALDevice::SetOffset(int voice, float seconds) { alSourcef(sources_[voice], AL_SEC_OFFSET, seconds); }

// A clip without a buffer cannot be on a voice, so there is nothing to do for it. Otherwise each
// voice using it is stopped and detached first, because OpenAL will not delete a buffer still
// attached to a source. Those voices are not put back in the pool; that is left to ReleaseVoice.
void OpenALDevice::ForgetClip(const AudioClip& clip) {
    auto it = buffers_.find(&clip);
    if (it == buffers_.end()) return;
    for (std::size_t v = 0; v < sources_.size(); ++v)
        if (voiceClip_[v] == &clip) {
            alSourceStop(sources_[v]);
            alSourcei(sources_[v], AL_BUFFER, 0);
            voiceClip_[v] = nullptr;
        }
    alDeleteBuffers(1, &it->second);
    buffers_.erase(it);
}

std::future<OpenALDevice::Opening> OpenALDevice::OpenLater(Kind kind, std::string name, int sampleRate) {
#ifdef __EMSCRIPTEN__
    constexpr auto policy = std::launch::deferred;
#else
    constexpr auto policy = std::launch::async;
#endif
    return std::async(policy, [kind, name = std::move(name), sampleRate] {
        Opening o;
        o.device = Open(kind, name, sampleRate, o.error);
        return o;
    });
}

long OpenALDevice::TakenAtFrameEnd() {
#ifdef __EMSCRIPTEN__
    return 2;
#else
    return 1;
#endif
}

void OpenALDevice::Render(float* out, int frames) {
    if (kind_ != Kind::Loopback || frames <= 0) return;
    {
        const DriverCall driver;
        renderSamples_(device_, out, frames);
    }
    MasterBus::Limit(std::span<float>(out, static_cast<std::size_t>(frames) * kChannels));
}

} // namespace platform
