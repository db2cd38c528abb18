// Saved data the game cannot write: it plays on in memory and says so once; saved data another
// copy of the game is writing: this copy plays without saving and leaves the other's alone.
#include "platform/store/PreferenceStore.h"
#include "platform/store/detail/StoreLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempDir.h"

using platform::PreferenceStore;
using platform::StoreLock;
using testing_support::LogCapture;
namespace fs = std::filesystem;

namespace {

struct OutOfReach {
    const char* name;
    // Prepares `dir`; returns the data folder to open.
    fs::path (*make)(const fs::path& dir);
    // Permission bits do not stop root.
    bool needsNonRoot = false;
};

void SaveBestScore(const fs::path& dataDir, int score) {
    PreferenceStore store(dataDir);
    store.SetInt("BestScore", score);
}

const OutOfReach kCases[] = {
    {"a directory where the file should be",
     [](const fs::path& dir) {
         fs::create_directory(dir / "prefs.sqlite3");
         return dir;
     }},
    {"a link to nothing",
     [](const fs::path& dir) {
         fs::create_symlink(dir / "missing" / "prefs.sqlite3", dir / "prefs.sqlite3");
         return dir;
     }},
    {"a link to itself",
     [](const fs::path& dir) {
         fs::create_symlink(dir / "prefs.sqlite3", dir / "prefs.sqlite3");
         return dir;
     }},
    {"a file where the data folder should be",
     [](const fs::path& dir) {
         std::ofstream(dir / "zintor") << "not a folder";
         return dir / "zintor";
     }},
    {"a read-only data folder",
     [](const fs::path& dir) {
         SaveBestScore(dir / "data", 12);
         fs::permissions(dir / "data", fs::perms::owner_read | fs::perms::owner_exec);
         return dir / "data";
     },
     true},
    {"a file nobody may read or write",
     [](const fs::path& dir) {
         SaveBestScore(dir, 12);
         fs::permissions(dir / "prefs.sqlite3", fs::perms::none);
         return dir;
     },
     true},
};

} // namespace

TEST(OutOfReachSave, TheGamePlaysOnInMemoryAndSaysSoOnce) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && geteuid() == 0) {
            std::printf("skipped \"%s\": permission bits do not stop root\n", c.name);
            continue;
        }
        TempDir dir;
        const fs::path dataDir = c.make(dir.path());
        LogCapture log;
        {
            PreferenceStore store(dataDir);
            EXPECT_FALSE(store.IsSaving());
            EXPECT_TRUE(store.IsInMemory());
            store.SetInt("GamesPlayed", 3);
            EXPECT_TRUE(store.CommitIfDirty());
            EXPECT_TRUE(store.Flush());
            EXPECT_EQ(store.GetInt("GamesPlayed"), 3);
        }
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("progress will not be saved this time"), std::string::npos) << log.Errors()[0];
        // Nothing was moved aside or replaced.
        for (const auto& e : fs::recursive_directory_iterator(dir.path(), fs::directory_options::skip_permission_denied))
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
        std::error_code ec;
        fs::permissions(dataDir, fs::perms::owner_all, ec);
        fs::permissions(dataDir / "prefs.sqlite3", fs::perms::owner_read | fs::perms::owner_write, ec);
    }
}

// A read-only folder still shows the player their progress.
TEST(OutOfReachSave, ProgressThatCanBeReadIsShown) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    TempDir dir;
    SaveBestScore(dir / "data", 12);
    fs::permissions(dir / "data", fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    {
        PreferenceStore store(dir / "data");
        EXPECT_FALSE(store.IsSaving());
        EXPECT_EQ(store.GetInt("BestScore"), 12);
    }
    fs::permissions(dir / "data", fs::perms::owner_all);
}

TEST(OutOfReachSave, OneCopyOfTheGameWritesAFolder) {
    TempDir dir;
    LogCapture log;
    auto first = std::make_unique<PreferenceStore>(dir.path());
    ASSERT_TRUE(first->IsSaving());
    first->SetInt("GamesPlayed", 10);
    ASSERT_TRUE(first->Flush());

    {
        // The second copy sees the progress so far, plays, and writes none of it back.
        PreferenceStore second(dir.path());
        EXPECT_FALSE(second.IsSaving());
        EXPECT_EQ(second.GetInt("GamesPlayed"), 10);
        second.SetInt("GamesPlayed", 1);
        EXPECT_TRUE(second.Flush());
    }
    ASSERT_EQ(log.At(spdlog::level::warn).size(), 1u);
    EXPECT_NE(log.At(spdlog::level::warn)[0].find("another copy of the game is using the data folder"), std::string::npos);
    EXPECT_TRUE(log.Errors().empty());

    first->SetInt("GamesPlayed", 11);
    ASSERT_TRUE(first->Flush());
    first.reset();

    // Once the first copy is gone the folder is free again, and holds the first copy's progress.
    PreferenceStore next(dir.path());
    EXPECT_TRUE(next.IsSaving());
    EXPECT_EQ(next.GetInt("GamesPlayed"), 11);
}

TEST(OutOfReachSave, TheLockIsTheFoldersAndGoesWithItsHolder) {
    TempDir a, b;
    auto lock = platform::TakeStoreLock(a.path());
    EXPECT_EQ(lock->state(), StoreLock::State::Held);
    EXPECT_EQ(platform::TakeStoreLock(a.path())->state(), StoreLock::State::TakenByOther);
    EXPECT_EQ(platform::TakeStoreLock(b.path())->state(), StoreLock::State::Held);
    lock.reset();
    EXPECT_EQ(platform::TakeStoreLock(a.path())->state(), StoreLock::State::Held);
    EXPECT_EQ(platform::TakeStoreLock(a / "missing")->state(), StoreLock::State::Unavailable);
    // Nothing is left behind in the folder.
    EXPECT_TRUE(fs::is_empty(a.path()));
}

// Close() lets go of the folder at once, not when the object goes: a store opened after it (a
// new scene's, a restarted session's) saves, while the closed one still answers reads.
TEST(OutOfReachSave, AClosedStoreLetsTheNextOneSave) {
    TempDir dir;
    LogCapture log;
    PreferenceStore first(dir.path());
    first.SetInt("GamesPlayed", 10);
    first.Close();
    EXPECT_EQ(first.GetInt("GamesPlayed"), 10);

    {
        PreferenceStore second(dir.path());
        EXPECT_TRUE(second.IsSaving());
        EXPECT_EQ(second.GetInt("GamesPlayed"), 10);
        second.SetInt("GamesPlayed", 11);
        EXPECT_TRUE(second.Flush());
    }
    EXPECT_TRUE(log.At(spdlog::level::warn).empty()) << log.At(spdlog::level::warn)[0];
    PreferenceStore next(dir.path());
    EXPECT_EQ(next.GetInt("GamesPlayed"), 11);
}

// A lock file a run left behind read-only (the player made it so, or a copy of the folder kept its
// modes) still lets the next run take the folder: saving goes on. Run as another user when the
// tests run as root, whom permission bits do not stop.
TEST(OutOfReachSave, AReadOnlyLockFileLeftBehindStillLetsTheGameSave) {
    TempDir dir;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0) {
            if (chown(dir.path().c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        }
        { std::ofstream(dir / "prefs.lock") << ""; }
        chmod((dir / "prefs.lock").c_str(), 0444);
        if (access((dir / "prefs.lock").c_str(), W_OK) == 0) _exit(4); // the mode did not hold
        {
            PreferenceStore store(dir.path());
            if (!store.IsSaving()) _exit(1);
            store.SetInt("BestScore", 5);
        }
        PreferenceStore again(dir.path());
        _exit(again.GetInt("BestScore") == 5 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not saving; 2: not saved; 3, 4: the test could not set itself up";
}

// A data folder whose path is longer than SQLite opens: the one message says so, and how long a
// folder may be.
TEST(OutOfReachSave, AFolderTooLongForSqliteSaysWhy) {
    TempDir dir;
    std::filesystem::path deep = dir.path();
    while (deep.string().size() < 500) deep /= std::string(100, 's');
    LogCapture log;
    PreferenceStore store(deep);
    EXPECT_FALSE(store.IsSaving());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("characters long"), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("a data folder of at most 482 characters works"), std::string::npos) << log.Errors()[0];
}
