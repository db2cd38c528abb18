// The autoplay bot: the real program's --autoplay beats a best score of 25 within ten minutes of
// simulated play, plays the same game for the same arguments, and the bot allocates nothing while
// it plays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "e2e/GameSession.h"
#include "e2e/ProgramProcess.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"

namespace {

using e2e::GameSession;

std::string Headless(const TempDir& dir, int frames, int seed) {
    return "--headless --autoplay --frames " + std::to_string(frames) + " --seed " + std::to_string(seed) + " --data-dir " +
        dir.path().string();
}

std::vector<std::string> Args(const TempDir& dir, int frames, int seed) {
    return {"--headless",        "--autoplay", "--frames", std::to_string(frames), "--seed", std::to_string(seed), "--data-dir",
            dir.path().string(), "--audio",    "none"};
}

int SavedInt(const std::filesystem::path& dataDir, const char* key) {
    platform::PreferenceStore store(dataDir);
    return store.GetInt(key, -1);
}

TEST(Autoplay, TheProgramsBotBeatsTwentyFiveWithinTenMinutesOfPlay) {
    if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
    TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(e2e::RunProgram(Args(dir, 36000, 1), dir / "log.txt"), 0) << e2e::ReadLog(dir / "log.txt");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const int best = SavedInt(dir.path(), "BestScore");
    std::printf("[ autoplay ] %s: best %d, %d games, near-miss record %d, %lld ms\n", Headless(dir, 36000, 1).c_str(), best,
                SavedInt(dir.path(), "GamesPlayed"), SavedInt(dir.path(), "ConsecutiveNearMisses"), static_cast<long long>(ms));
    EXPECT_GT(best, 25);
    EXPECT_GE(SavedInt(dir.path(), "GamesPlayed"), 1);
}

TEST(Autoplay, TheSameArgumentsGiveTheSameSavedProgress) {
    if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
    TempDir a, b;
    ASSERT_EQ(e2e::RunProgram(Args(a, 18000, 5), a / "log.txt"), 0) << e2e::ReadLog(a / "log.txt");
    ASSERT_EQ(e2e::RunProgram(Args(b, 18000, 5), b / "log.txt"), 0) << e2e::ReadLog(b / "log.txt");
    const e2e::SavedEntries first = e2e::ReadSavedEntries(a.path());
    EXPECT_GE(first.size(), 6u) << "the account was saved";
    EXPECT_EQ(first, e2e::ReadSavedEntries(b.path()));
}

// Counts the heap allocations of the bot's own frame work only: the game around it writes texts
// when the score changes, the bot must not add to that.
class CountingBot final : public platform::Subsystem {
public:
    explicit CountingBot(platform::ScriptedInput& input) : bot(input) {}
    const char* name() const override { return "counting autoplay"; }
    void FrameEnd(platform::Scene& scene) override {
        const bool was = testing_support::g_counting;
        testing_support::g_counting = counting;
        bot.FrameEnd(scene);
        testing_support::g_counting = was;
    }
    AutoplayBot bot;
    bool counting = false;
};

TEST(Autoplay, TheBotAllocatesNothingWhilePlaying) {
    if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
    TempDir dir;
    GameSession g(dir.path());
    auto& bot = static_cast<CountingBot&>(g.engine().AddSubsystem(std::make_unique<CountingBot>(g.input())));
    bot.bot.SetRunLength(40.f);
    g.Seconds(60); // the first run, its end and the next begin, with the buttons found
    const AutoplayBot::Stats before = bot.bot.stats();
    testing_support::g_allocations = 0;
    bot.counting = true;
    g.Seconds(120); // two more runs, ended both ways, with their button presses
    bot.counting = false;
    EXPECT_EQ(testing_support::g_allocations, 0);
    const AutoplayBot::Stats& after = bot.bot.stats();
    EXPECT_GT(after.swings, before.swings + 100);
    EXPECT_GE(after.runsBegun, before.runsBegun + 2);
    EXPECT_GE(after.runsEnded, before.runsEnded + 2);
}

} // namespace
