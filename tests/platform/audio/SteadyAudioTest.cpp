// Once warm, playing sounds every frame allocates nothing on the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "AudioTestSupport.h"
#include "support/AllocationCounter.h"

using testing_support::g_allocations;
using testing_support::g_counting;

using namespace platform;

namespace {

// Plays, stops and changes 24 sources over two short clips, first for 200 uncounted frames and
// then for 1000 counted ones, which must not allocate. The count lives in globals shared with the
// allocation counter, so it is switched on only around the measured frames.
class SteadyAudioTest : public audio_test::AudioTest, public testing::WithParamInterface<AudioBackend> {};

TEST_P(SteadyAudioTest, FramesThatPlayStopAndMixAllocateNothing) {
    AddAudio(GetParam());
    auto a = audio_test::Tone(0.1), b = audio_test::Tone(0.05, 0.3, 880);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 24; ++i) sources.push_back(&MakeSource(i % 2 ? a.get() : b.get(), i % 3 ? "Effects" : "Ambience"));
    sources[0]->loop = true;
    sources[0]->Play();
    auto frame = [&](int i) {
        // The index runs from 1 to 23, which keeps source 0 apart as the one that loops.
        AudioSource& s = *sources[1 + i % 23];
        s.pitch = 0.9f + 0.01f * static_cast<float>(i % 20);
        s.volume = 0.5f + 0.02f * static_cast<float>(i % 25);
        s.Play();
        if (i % 7 == 0) sources[1 + (i + 5) % 23]->Stop();
        mixer_->SetFloat("Effects", -static_cast<float>(i % 30));
        if (i % 50 == 0) sources[0]->loop = !sources[0]->loop;
        if (!sources[0]->IsPlaying()) sources[0]->Play();
        StepFrames(1);
    };
    for (int i = 0; i < 200; ++i) frame(i); // warm up: every clip uploaded, every voice made
    // Zeroed before counting starts, and counting stops before the checks, so that only the frames
    // are measured.
    g_allocations = 0;
    g_counting = true;
    for (int i = 200; i < 1200; ++i) frame(i);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    EXPECT_GT(audio_->playingCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Audio, SteadyAudioTest, testing::Values(AudioBackend::Loopback, AudioBackend::None),
                         [](const testing::TestParamInfo<AudioBackend>& i) { return std::string(AudioBackendName(i.param)); });

} // namespace
