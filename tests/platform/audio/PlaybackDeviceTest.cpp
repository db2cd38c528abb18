// The `openal` back end on a real output device. The machines the tests run on have no sound
// card, so the test runs in a fresh process on OpenAL Soft's silent output driver, which mixes in
// real time like a sound card does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "AudioTestSupport.h"
#include "platform/loop/Engine.h"

using namespace platform;

namespace {

int PlayOnTheDefaultDevice() {
    setenv("ALSOFT_DRIVERS", "null", 1); // read when OpenAL first starts, in this fresh process
    Engine engine;
    auto& audio = static_cast<AudioSubsystem&>(engine.AddSubsystem(AudioSubsystem::FromOptions("openal", "")));
    if (audio.backend() != AudioBackend::OpenAL) return std::fprintf(stderr, "no device\n"), 2;
    auto clip = audio_test::Tone(0.1);
    auto& s = engine.scene().CreateObject("Speaker").AddComponent<AudioSource>();
    s.clip = clip.get();
    s.Play();
    engine.Frame();
    if (!s.IsPlaying()) return std::fprintf(stderr, "not playing\n"), 3;
    if (audio.voiceCount() == 0) return std::fprintf(stderr, "no pooled sources\n"), 4;
    // The device plays on by itself in real time, whatever the game's clock does.
    for (int i = 0; i < 100 && s.IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (s.IsPlaying()) return std::fprintf(stderr, "still playing after a second\n"), 5;
    engine.Frame();
    if (audio.playingCount() != 0) return std::fprintf(stderr, "the ended sound was not taken back\n"), 6;
    return 0;
}

TEST(PlaybackDeviceTest, TheDefaultDevicePlaysAClipInRealTime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(PlayOnTheDefaultDevice()), testing::ExitedWithCode(0), "");
}

} // namespace
