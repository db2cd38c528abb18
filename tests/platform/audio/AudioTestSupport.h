#pragma once
// Helpers for the audio tests: generated clips, sample measures, a log capture and a fixture with
// the loopback device on the engine's virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSubsystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace audio_test {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

// A mono sine tone.
inline std::shared_ptr<platform::AudioClip> Tone(double seconds, double amplitude = 0.5, double hz = 440, int rate = kRate) {
    const auto n = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * static_cast<double>(i) / rate));
    return platform::AudioClip::FromFloat("tone", std::move(s), 1, rate);
}

// Root mean square over every sample (both channels).
inline double Rms(std::span<const float> s) {
    if (s.empty()) return 0;
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}
inline double Peak(std::span<const float> s) {
    double p = 0;
    for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

// What the engine log receives while it lives.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<Sink>()) {
        platform::Log::SetEnabled(true);
        platform::Log::AddSink(sink_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { platform::Log::RemoveSink(sink_); }

    std::vector<std::string> At(spdlog::level::level_enum level) const {
        std::lock_guard lock(sink_->m);
        std::vector<std::string> out;
        for (const auto& [l, text] : sink_->messages)
            if (l == level) out.push_back(text);
        return out;
    }
    std::vector<std::string> Warnings() const { return At(spdlog::level::warn); }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        mutable std::mutex m;
        std::vector<std::pair<spdlog::level::level_enum, std::string>> messages;

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::lock_guard lock(m);
            messages.emplace_back(msg.level, std::string(msg.payload.data(), msg.payload.size()));
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> sink_;
};

// The game's mixer file, loaded fresh (its parameters start as written).
inline std::unique_ptr<platform::AudioMixer> GameMixer() {
    return platform::AudioMixer::Load(std::string(ZINTOR_SOURCE_DIR) + "/assets/mixer.yaml");
}

// An engine at 60 frames per second with an audio subsystem of the given settings.
class AudioTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::RegisterAudioTypes();
        mixer_ = GameMixer();
    }
    void TearDown() override {
        EngineTest::TearDown();
        audio_ = nullptr;
    }
    platform::AudioSubsystem& AddAudio(platform::AudioSettings s) {
        audio_ = &static_cast<platform::AudioSubsystem&>(
            engine().AddSubsystem(std::make_unique<platform::AudioSubsystem>(std::move(s))));
        return *audio_;
    }
    platform::AudioSubsystem& AddAudio(platform::AudioBackend b) {
        platform::AudioSettings s;
        s.backend = b;
        return AddAudio(std::move(s));
    }

    // A source on a fresh object, routed to a group of the game's mixer (nullptr: no group).
    platform::AudioSource& MakeSource(const platform::AudioClip* clip, const char* group = "Effects") {
        auto& o = scene().CreateObject("Speaker" + std::to_string(++speakers_));
        auto& s = o.AddComponent<platform::AudioSource>();
        s.clip = clip;
        s.outputAudioMixerGroup = group ? mixer_->FindGroup(group) : nullptr;
        return s;
    }
    // Frames until the source stops (at most `limit`).
    int FramesUntilSilent(const platform::AudioSource& s, int limit = 1000) {
        int n = 0;
        while (s.IsPlaying() && n < limit) {
            StepFrames(1);
            ++n;
        }
        return n;
    }

    platform::AudioSubsystem* audio_ = nullptr;
    std::unique_ptr<platform::AudioMixer> mixer_;
    int speakers_ = 0;
};

} // namespace audio_test
