// The game killed at any instant while saving: every save is whole or absent, and progress never
// goes back. A child process saves a growing counter under several keys per frame, the way a
// progress save does, and is killed with SIGKILL after a random delay; after each kill the file
// must open cleanly with all keys agreeing.
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "support/LogCapture.h"

using testing_support::LogCapture;
#include "support/TempDir.h"

using platform::PreferenceStore;

namespace {

std::string LabelFor(std::int32_t n) {
    // Now and then a long value, so the write-ahead log grows and checkpoints happen under the kill.
    std::string label = "save " + std::to_string(n);
    if (n % 7 == 0) label.append(3000, static_cast<char>('a' + n % 26));
    return label;
}

// Runs in the child: never returns.
[[noreturn]] void SaveForever(const std::filesystem::path& dir, int reportFd) {
    try {
        PreferenceStore store(dir);
        std::int32_t n = store.GetInt("Counter", 0);
        for (;;) {
            ++n;
            store.SetInt("BestScore", n);
            store.SetInt("GamesPlayed", n);
            store.SetFloat("Progress", static_cast<float>(n) * 0.5f);
            store.SetString("Label", LabelFor(n));
            store.SetInt("Counter", n);
            const bool saved = n % 64 == 0 ? store.Flush() : store.CommitIfDirty();
            if (saved && write(reportFd, &n, sizeof n) != sizeof n) _exit(3);
        }
    } catch (...) {
        _exit(2);
    }
}

} // namespace

TEST(PreferenceStoreCrash, AKilledWriterNeverLeavesHalfASave) {
    constexpr int kKills = 40;
    TempDir dir;
    std::mt19937 rng(20240517);
    std::uniform_int_distribution<int> delayUs(1000, 12000);
    std::int32_t previous = 0;
    int advanced = 0;
    const auto start = std::chrono::steady_clock::now();

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            SaveForever(dir.path(), fds[1]);
        }
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);

        // The last counter the child saw committed (the kill may also fall between a commit and
        // its report, so the file may be one ahead).
        std::int32_t reported = 0;
        std::int32_t n = 0;
        while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself with status " << status;

        LogCapture log;
        PreferenceStore store(dir.path());
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        const std::int32_t counter = store.GetInt("Counter", 0);
        if (store.HasKey("Counter")) {
            EXPECT_EQ(store.GetInt("BestScore", -1), counter);
            EXPECT_EQ(store.GetInt("GamesPlayed", -1), counter);
            EXPECT_EQ(store.GetFloat("Progress", -1.0f), static_cast<float>(counter) * 0.5f);
            EXPECT_EQ(store.GetString("Label"), LabelFor(counter));
        } else {
            EXPECT_FALSE(store.HasKey("BestScore"));
            EXPECT_FALSE(store.HasKey("Label"));
        }
        EXPECT_GE(counter, previous) << "progress went back";
        EXPECT_GE(counter, reported) << "a reported commit was lost";
        EXPECT_LE(counter, std::max(previous, reported) + 1);
        if (counter > previous) ++advanced;
        previous = counter;
        if (testing::Test::HasFailure()) break;
    }
    RecordProperty("final_counter", previous);
    RecordProperty("runs_that_saved", advanced);
    EXPECT_GT(previous, 0) << "the writer never committed anything";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}
