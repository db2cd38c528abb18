/*
 * Tracks the playing sources, gives them device voices where it can and leaves the others on their
 * silent clocks. The device is opened through a pending future that TakeDevice collects; until
 * then, and when opening fails, there is no device. Render updates the sources, drops those that
 * have ended and, on the loopback back end, renders the samples the clock has made due and passes
 * them to the recorder. FrameEnd collects a device still pending and prepares clips whose files
 * came late. A slot in the engine context holds the one running instance, through which clips and
 * sources reach it.
 */
#include "platform/audio/AudioSubsystem.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <stdexcept>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/detail/OpenALDevice.h"
#include "platform/audio/detail/WavRecorder.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/loop/Engine.h"

namespace platform {
namespace {
// The engine run's audio, for clips and sources that reach it without a handle.
struct CurrentAudio {
    AudioSubsystem* audio = nullptr;
};
AudioSubsystem* Installed() {
    const auto* c = EngineContext::Current().Find<CurrentAudio>();
    return c ? c->audio : nullptr;
}
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 192000;
} // namespace

const char* AudioBackendName(AudioBackend b) {
    switch (b) {
    case AudioBackend::OpenAL: return "openal";
    case AudioBackend::Loopback: return "loopback";
    case AudioBackend::None: return "none";
    }
    return "?";
}

// Compares with AudioBackendName so that both directions share one spelling. A new back end has to
// be added to this list as well as to the switch.
std::optional<AudioBackend> ParseAudioBackend(std::string_view name) {
    for (AudioBackend b : {AudioBackend::OpenAL, AudioBackend::Loopback, AudioBackend::None})
        if (name == AudioBackendName(b)) return b;
    return std::nullopt;
}

struct AudioSubsystem::PendingDevice {
    std::future<OpenALDevice::Opening> opening;
};

AudioSubsystem::AudioSubsystem(AudioSettings settings) : settings_(std::move(settings)) {
    if (Installed()) throw std::logic_error("only one audio subsystem may run at a time");
    if (!settings_.recordFile.empty() && settings_.backend != AudioBackend::Loopback)
        throw AudioError(std::string("recording a run needs the loopback back end, not ") + AudioBackendName(settings_.backend));
    if (settings_.sampleRate < kMinSampleRate || settings_.sampleRate > kMaxSampleRate)
        throw AudioError("the loopback sample rate " + std::to_string(settings_.sampleRate) + " Hz is outside " +
                         std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz");

    if (settings_.backend == AudioBackend::OpenAL) {
        pending_ = std::make_unique<PendingDevice>(
            PendingDevice{OpenALDevice::OpenLater(OpenALDevice::Kind::Playback, settings_.device, settings_.sampleRate)});
    } else if (settings_.backend == AudioBackend::Loopback) {
        // At once: a run that renders its own sound counts samples from the start.
        pending_ = std::make_unique<PendingDevice>(PendingDevice{std::async(std::launch::deferred, [this] {
            // Being deferred, this body runs on the calling thread inside get(), which the
            // TakeDevice call below reaches at once.
            OpenALDevice::Opening o;
            o.device = OpenALDevice::Open(OpenALDevice::Kind::Loopback, settings_.device, settings_.sampleRate, o.error);
            return o;
        })});
        TakeDevice();
    }
    // Tests backend_ and not the setting: TakeDevice sets it only once a device is open, so Render
    // can use the device unchecked on this path.
    if (backend_ == AudioBackend::Loopback) {
        // Room for the longest frame the loop runs; longer spans render in several pieces.
        const auto frames = static_cast<std::size_t>(std::ceil(Engine::kMaxFrameDelta * settings_.sampleRate)) + 64;
        rendered_.assign(frames * kChannels, 0.f);
        if (!settings_.recordFile.empty())
            recorder_ = std::make_unique<WavRecorder>(settings_.recordFile, settings_.sampleRate, kChannels);
    }
    active_.reserve(OpenALDevice::kMaxVoices);
    clockStart_ = lastNow_ = Time::unscaledTimeD();
    // Done last, because a constructor that throws does not run the destructor, and the slot would
    // keep pointing at a dead object.
    EngineContext::Current().Get<CurrentAudio>().audio = this;
}

void AudioSubsystem::TakeDevice() const {
    if (!pending_) return;
    // Waits here if the device is still opening. Dropping the pending state right after makes
    // later calls return at once, so a failure is logged a single time.
    OpenALDevice::Opening o = pending_->opening.get();
    pending_.reset();
    device_ = std::move(o.device);
    if (device_) {
        backend_ = settings_.backend;
        return;
    }
    const std::string which = settings_.device.empty() ? std::string() : " '" + settings_.device + "'";
    const std::string lost = settings_.recordFile.empty() ? std::string() : "; the run is not recorded to " + settings_.recordFile;
    Log::Warning("audio: cannot open the {} sound device{} (OpenAL: {}); playing without sound{}",
                 AudioBackendName(settings_.backend), which, o.error, lost);
}

void AudioSubsystem::FrameEnd(Scene&) {
    // From this frame count on the device is collected even if no sound has asked for it.
    if (Time::frameCount() >= OpenALDevice::TakenAtFrameEnd()) TakeDevice();
    TakeArrivedClips();
}

void AudioSubsystem::TakeArrivedClips() {
    if (!device_) return;
    for (const AudioClip* clip : AudioClip::Arriving()) {
        if (!clip->mayHaveArrived()) continue;
        device_->Prepare(*clip); // the clip leaves the list when its file is there
        // One clip per call spreads the work over frames. Going on would also be wrong because
        // Prepare can take the clip out of the list being walked.
        return;
    }
}

void AudioSubsystem::StartArrived(AudioSource& s, double now) {
    // Brings the position, rate and loop up to now before the voice starts with them. A clip
    // started silently 2 seconds ago at pitch 1 is then heard from second 2.
    s.Rebase(now);
    if (StartVoice(s)) device_->SetOffset(s.voice_, static_cast<float>(s.position_));
}

// A source that already holds a voice reuses it. On false the source holds none and carries on by
// its silent clock.
bool AudioSubsystem::StartVoice(AudioSource& s) {
    if (s.voice_ < 0) s.voice_ = device_->AcquireVoice();
    if (s.voice_ < 0) return false;
    const float gain = s.EffectiveGain();
    if (!device_->StartVoice(s.voice_, *s.playing_, gain, s.rate_, s.looping_)) {
        device_->ReleaseVoice(s.voice_);
        s.voice_ = -1;
        return false;
    }
    // Update compares with these values and calls the device only when something has changed.
    s.appliedGain_ = gain;
    s.appliedPitch_ = s.rate_;
    return true;
}

AudioSubsystem::~AudioSubsystem() {
    // The order matters: a pending opening is finished first, and the sources give back their
    // voices while the device still exists.
    TakeDevice();
    StopAll();
    recorder_.reset();
    device_.reset();
    if (auto* c = EngineContext::Current().Find<CurrentAudio>(); c && c->audio == this) c->audio = nullptr;
}

std::unique_ptr<AudioSubsystem> AudioSubsystem::FromOptions(std::string_view backend, const std::string& audioOut) {
    const auto b = ParseAudioBackend(backend);
    if (!b) throw AudioError("unknown audio back end '" + std::string(backend) + "' (expected openal, loopback or none)");
    AudioSettings s;
    s.backend = *b;
    s.recordFile = audioOut;
    return std::make_unique<AudioSubsystem>(std::move(s));
}

AudioSubsystem* AudioSubsystem::Current() { return Installed(); }

const std::string& AudioSubsystem::deviceName() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    const OpenALDevice* device = Device();
    return device ? device->deviceName() : none;
}

bool AudioSubsystem::recording() const { return recorder_ && recorder_->open(); }

int AudioSubsystem::sampleRate() const {
    const OpenALDevice* device = Device();
    return device ? device->sampleRate() : 0;
}

std::size_t AudioSubsystem::voiceCount() const {
    const OpenALDevice* device = Device();
    return device ? device->voiceCount() : 0;
}

void AudioSubsystem::ForgetClip(const AudioClip& clip) {
    AudioSubsystem* self = Installed();
    if (!self) return;
    for (std::size_t i = 0; i < self->active_.size();) {
        AudioSource& s = *self->active_[i];
        if (s.playing_ == &clip) {
            self->Remove(s); // the last one moves into place i
            s.playing_ = nullptr;
        } else {
            ++i;
        }
    }
    // Comes after the loop, so the voices that played the clip are released before the device
    // drops its samples.
    if (OpenALDevice* device = self->Device()) device->ForgetClip(clip);
}

// The silent clock is filled in before a voice is tried, so a source that gets none still ends
// after its length. StartVoice also reads the rate and loop set here.
void AudioSubsystem::Start(AudioSource& s) {
    const float pitch = s.EffectivePitch();
    s.playing_ = s.clip;
    s.length_ = s.clip->lengthD();
    s.since_ = Time::unscaledTimeD();
    s.position_ = 0;
    s.rate_ = pitch;
    s.looping_ = s.loop;
    // A clip still on its way plays silently whatever the device: it does not open the device.
    if (!s.clip->arriving() && Device()) (void)StartVoice(s);
    // Only a source waiting for its file is given a voice later, by Update. One left silent
    // because no voice was free stays silent to its end.
    s.waitsForClip_ = s.voice_ < 0 && s.clip->arriving();
    // A source that is started again keeps its place and so is not listed twice.
    if (s.activeIndex_ < 0) {
        s.activeIndex_ = static_cast<int>(active_.size());
        active_.push_back(&s);
    }
    s.system_ = this;
}

void AudioSubsystem::Stop(AudioSource& s) {
    if (s.activeIndex_ >= 0) Remove(s);
}

// Fills the gap with the last entry, so removal takes constant time but changes the order: taking
// A from A, B, C leaves C, B. The source must be in the list.
void AudioSubsystem::Remove(AudioSource& s) {
    const auto i = static_cast<std::size_t>(s.activeIndex_);
    AudioSource* last = active_.back();
    active_[i] = last;
    last->activeIndex_ = static_cast<int>(i);
    active_.pop_back();
    // Must follow the write to the moved entry's index, because that entry is this same source
    // when it stood last.
    s.activeIndex_ = -1;
    if (s.voice_ >= 0 && device_) device_->ReleaseVoice(s.voice_);
    s.voice_ = -1;
    s.system_ = nullptr;
}

void AudioSubsystem::StopAll() {
    while (!active_.empty()) {
        AudioSource& s = *active_.back();
        Remove(s);
        s.playing_ = nullptr;
    }
}

// The caller checks that the source holds a voice, and a voice is only handed out by an open
// device.
bool AudioSubsystem::VoicePlaying(const AudioSource& s) const { return device_->IsPlaying(s.voice_); }

float AudioSubsystem::VoiceTime(const AudioSource& s) const { return device_->Offset(s.voice_); }

// Returns false once the play has ended, and Render then removes the source. With a voice the
// device decides that; without one the silent clock does.
bool AudioSubsystem::Update(AudioSource& s, double now) {
    if (s.voice_ >= 0) {
        if (!device_->IsPlaying(s.voice_)) return false;
        const float gain = s.EffectiveGain();
        if (gain != s.appliedGain_) {
            device_->SetGain(s.voice_, gain);
            s.appliedGain_ = gain;
        }
        const float pitch = s.EffectivePitch();
        if (pitch != s.appliedPitch_) {
            device_->SetPitch(s.voice_, pitch);
            s.appliedPitch_ = pitch;
        }
        if (s.loop != s.looping_) {
            device_->SetLooping(s.voice_, s.loop);
            s.looping_ = s.loop;
        }
        return true;
    }
    if (!s.SilentPlaying(now)) return false;
    if (s.EffectivePitch() != s.rate_ || s.loop != s.looping_) s.Rebase(now);
    if (s.waitsForClip_ && device_ && !s.playing_->arriving()) {
        // Cleared before the attempt, so it is made once; if no voice is free then, the source
        // plays on silently.
        s.waitsForClip_ = false;
        StartArrived(s, now);
    }
    return true;
}

void AudioSubsystem::Render(Scene&) {
    const double now = Time::unscaledTimeD();
    // Runs before any rendering, so that changes of volume, pitch and loop are already in the
    // samples made below.
    for (std::size_t i = 0; i < active_.size();) {
        AudioSource& s = *active_[i];
        if (Update(s, now)) {
            ++i;
        } else {
            Remove(s);
            s.playing_ = nullptr;
        }
    }

    lastFrames_ = 0;
    if (backend_ != AudioBackend::Loopback) return;
    // After a clock reset the start is moved back by what was already rendered: with 96000 frames
    // done at 48000 Hz and the clock at 0, it becomes -2 and nothing is due yet.
    const double rate = settings_.sampleRate;
    // A clock that went back (the clocks of a fresh engine) counts on from here.
    if (now < lastNow_) clockStart_ = now - static_cast<double>(renderedTotal_) / rate;
    lastNow_ = now;
    // Counted from the start and not per frame, so rounding does not add up. At 44100 Hz, steps of
    // 7 ms give targets 309, 617 and 926, that is 309, 308 and 309 frames.
    const auto target = static_cast<std::int64_t>(std::llround((now - clockStart_) * rate));
    std::int64_t due = target - static_cast<std::int64_t>(renderedTotal_);
    const auto room = static_cast<std::int64_t>(rendered_.size() / kChannels);
    while (due > 0) {
        const std::int64_t n = std::min(due, room);
        device_->Render(rendered_.data(), static_cast<int>(n));
        if (recorder_) recorder_->Write(rendered_.data(), static_cast<long>(n));
        renderedTotal_ += static_cast<std::uint64_t>(n);
        // The buffer is overwritten by each piece, so this is the size of the last piece, not of
        // the whole span.
        lastFrames_ = static_cast<std::size_t>(n);
        due -= n;
    }
}

void AudioSubsystem::Shutdown(Scene&) {
    StopAll();
    if (recorder_) recorder_->Close();
}

} // namespace platform
