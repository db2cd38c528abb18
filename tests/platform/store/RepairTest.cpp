// Repairing a damaged save gives back every value the save held before the damage, says what
// happened, and cannot be cut short into a loss: a kill at any moment of it, or a disk too full
// to write the repaired file, leaves a folder from which the next start gets everything back.
//
// The inputs are the game's own save after eight games (one-bit-saves/prefs-original-game-save)
// and copies of it with one bit flipped that once lost values. ZINTOR_FULL_BITFLIP_SCAN=1 flips
// every bit of the save as this version keeps it (with its checksum and its backup) instead of a
// strided sample; ZINTOR_BITFLIP_SHARD=i/n takes every n-th of those flips from the i-th
// (scripts/bitflip-scan runs the shards side by side). ZINTOR_RECOVERY_KILLS=n kills n repairs
// instead of a few (scripts/recovery-kill-scan).
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "support/FileBytes.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using platform::PreferenceStore;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

namespace fs = std::filesystem;

const fs::path kOneBit = fs::path(ZINTOR_SOURCE_DIR) / "tests/platform/store/one-bit-saves";

// The values of the undamaged save: eight games played, skin 0 unlocked and the others locked.
const std::map<std::string, std::int32_t> kGameValues = {
    {"TesterRibbonShown", 0}, {"SoundMuted", 0},  {"BestScore", 97},
    {"SelectedSkin", 0},      {"GamesPlayed", 8}, {"ConsecutiveNearMisses", 15},
    {"SawSkins0", 1},         {"SawSkins1", 0},   {"SawSkins2", 0},
    {"SawSkins3", 0},         {"SawSkins4", 0},   {"SawSkins5", 0},
    {"Misc100", 1},
};

// What a store holds that differs from the undamaged save: "" when every value is there.
std::string Differences(const PreferenceStore& store, const std::map<std::string, std::int32_t>& want = kGameValues) {
    std::string out;
    for (const auto& [key, value] : want) {
        if (!store.HasKey(key)) out += " lost " + key + ";";
        else if (store.GetInt(key, value + 1) != value)
            out += " " + key + " " + std::to_string(value) + " -> " + std::to_string(store.GetInt(key)) + ";";
    }
    return out;
}

// The save as this version keeps it: the old save opened and saved once, with its checksum and
// its backup beside it. Returns the bytes of prefs.sqlite3.
std::string MakeTodaysSave(const fs::path& dir) {
    fs::copy_file(kOneBit / "prefs-original-game-save.sqlite3", dir / PreferenceStore::kFileName);
    fs::permissions(dir / PreferenceStore::kFileName, fs::perms::owner_read | fs::perms::owner_write);
    {
        PreferenceStore store(dir);
        store.Flush();
    }
    return ReadFile(dir / PreferenceStore::kFileName);
}

// The damage of a one-bit copy: the bytes where it differs from the undamaged save.
std::map<std::size_t, char> DamageOf(const std::string& file) {
    const std::string original = ReadFile(kOneBit / "prefs-original-game-save.sqlite3");
    const std::string damaged = ReadFile(kOneBit / file);
    std::map<std::size_t, char> out;
    for (std::size_t i = 0; i < original.size() && i < damaged.size(); ++i)
        if (original[i] != damaged[i]) out[i] = static_cast<char>(original[i] ^ damaged[i]);
    return out;
}

struct OneBitCase {
    const char* file;
    // Found on its own, without a checksum or a backup (a save from before there were any).
    bool foundAlone;
};
const OneBitCase kOneBitCases[] = {
    {"prefs-header-magic-bit.sqlite3", true},    {"prefs-schema-text-bit.sqlite3", true},
    {"prefs-key-bit-7893-7.sqlite3", true},      {"prefs-key-bit-7924-2.sqlite3", true},
    {"prefs-silent-best-7933-4.sqlite3", false}, {"prefs-silent-skin-7955-0.sqlite3", false},
};

} // namespace

// The one-bit saves as they were found, with no checksum and no backup beside them: a damaged
// first page is read through the one the store writes, a damaged key through the key index.
TEST(Repair, OneBitSavesFromBeforeChecksumsGiveBackEveryValue) {
    for (const auto& c : kOneBitCases) {
        if (!c.foundAlone) continue;
        SCOPED_TRACE(c.file);
        TempDir dir;
        fs::copy_file(kOneBit / c.file, dir / PreferenceStore::kFileName);
        fs::permissions(dir / PreferenceStore::kFileName, fs::perms::owner_read | fs::perms::owner_write);
        LogCapture log;
        {
            PreferenceStore store(dir.path());
            EXPECT_TRUE(store.IsSaving());
            EXPECT_EQ(Differences(store), "");
        }
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("is damaged"), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find("13 entries were recovered"), std::string::npos) << log.Errors()[0];
        PreferenceStore again(dir.path());
        EXPECT_EQ(Differences(again), "") << "after the next start";
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

// A damaged kind name in a save from before checksums: the value's own storage says which kind it
// was, and the value comes back.
TEST(Repair, ADamagedKindNameIsToldByTheValue) {
    std::string bytes = ReadFile(kOneBit / "prefs-original-game-save.sqlite3");
    const std::size_t at = bytes.find("BestScoreint");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 9] = static_cast<char>(bytes[at + 9] ^ 0x04); // "int" -> "mnt"
    TempDir dir;
    WriteFile(dir / PreferenceStore::kFileName, bytes);
    LogCapture log;
    PreferenceStore store(dir.path());
    EXPECT_EQ(Differences(store), "");
    EXPECT_EQ(log.Errors().size(), 1u);
}

// The same bits flipped in the save as this version keeps it: whatever the bit, including the
// ones SQLite never notices, every value comes back, and the message says from where.
TEST(Repair, TheSameBitsInTodaysSaveComeBackWhole) {
    for (const auto& c : kOneBitCases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        std::string bytes = MakeTodaysSave(dir.path());
        const std::string original = ReadFile(kOneBit / "prefs-original-game-save.sqlite3");
        const auto damage = DamageOf(c.file);
        ASSERT_EQ(damage.size(), 1u);
        for (const auto& [at, bits] : damage) {
            // The save kept its layout: the flipped byte holds what it held before.
            ASSERT_EQ(bytes[at], original[at]) << "byte " << at;
            bytes[at] = static_cast<char>(bytes[at] ^ bits);
        }
        WriteFile(dir / PreferenceStore::kFileName, bytes);

        LogCapture log;
        {
            PreferenceStore store(dir.path());
            EXPECT_TRUE(store.IsSaving());
            EXPECT_TRUE(store.IsBackingUp());
            EXPECT_EQ(Differences(store), "");
        }
        ASSERT_EQ(log.Errors().size(), 1u);
        const std::string said = log.Errors()[0];
        EXPECT_NE(said.find("is damaged"), std::string::npos) << said;
        if (!c.foundAlone) {
            EXPECT_NE(said.find("do not match their checksum"), std::string::npos) << said;
            EXPECT_NE(said.find("read from its backup prefs.backup.sqlite3, 1 of them lost or changed"), std::string::npos) << said;
        }
        PreferenceStore again(dir.path());
        EXPECT_EQ(Differences(again), "") << "after the next start";
        EXPECT_EQ(log.Errors().size(), 1u) << log.Errors().back();
    }
}

// A value changed with nothing to tell it by (a save from before checksums, no backup) is taken
// as it is: old saves keep working.
TEST(Repair, ASaveWithoutChecksumOrBackupIsTakenAsItIs) {
    TempDir dir;
    fs::copy_file(kOneBit / "prefs-silent-best-7933-4.sqlite3", dir / PreferenceStore::kFileName);
    fs::permissions(dir / PreferenceStore::kFileName, fs::perms::owner_read | fs::perms::owner_write);
    LogCapture log;
    {
        PreferenceStore store(dir.path());
        EXPECT_EQ(store.GetInt("BestScore"), 113);
        EXPECT_TRUE(store.IsBackingUp());
    }
    EXPECT_TRUE(log.Errors().empty());
    // From now on it has a checksum and a backup; both agree.
    PreferenceStore again(dir.path());
    EXPECT_EQ(again.GetInt("BestScore"), 113);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(fs::exists(dir / PreferenceStore::kBackupFileName));
}

// A damaged or missing backup is made again from the save, without a word to the player.
TEST(Repair, ABackupThatWentBadIsMadeAgain) {
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "removed" : "garbage");
        TempDir dir;
        MakeTodaysSave(dir.path());
        if (remove) fs::remove(dir / PreferenceStore::kBackupFileName);
        else WriteFile(dir / PreferenceStore::kBackupFileName, std::string(8192, 'x'));
        LogCapture log;
        { PreferenceStore store(dir.path()); }
        EXPECT_TRUE(log.Errors().empty());
        // The save itself now breaks: its backup gives everything back.
        WriteFile(dir / PreferenceStore::kFileName, std::string(4096, 'g'));
        PreferenceStore store(dir.path());
        EXPECT_EQ(Differences(store), "");
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("backup"), std::string::npos) << log.Errors()[0];
    }
}

namespace {

// Runs SQL on the save in `dir` as another program would, outside the store.
void ExecOnSave(const fs::path& dir, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / PreferenceStore::kFileName).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A save whose key index page is zeroed: every row is intact, the file fails its check. With the
// backup beside it or without it.
void MakeDamagedSave(const fs::path& dir, bool keepBackup) {
    {
        PreferenceStore store(dir);
        for (const auto& [key, value] : kGameValues) store.SetInt(key, value);
        store.SetInt("BestScore", 4242);
        store.SetInt("GamesPlayed", 77);
        store.Flush();
    }
    if (!keepBackup) fs::remove(dir / PreferenceStore::kBackupFileName);
    std::string bytes = ReadFile(dir / PreferenceStore::kFileName);
    std::fill(bytes.begin() + 8192, bytes.begin() + 12288, '\0');
    WriteFile(dir / PreferenceStore::kFileName, bytes);
}

std::map<std::string, std::int32_t> DamagedSaveValues() {
    auto want = kGameValues;
    want["BestScore"] = 4242;
    want["GamesPlayed"] = 77;
    return want;
}

} // namespace

// The game killed at many moments of a repair: the next start always has every value. The kills
// are spread over the time an unkilled repair takes, with and without a backup beside the save.
TEST(Repair, AKillDuringARepairLosesNothing) {
    int kills = 12;
    if (const char* n = std::getenv("ZINTOR_RECOVERY_KILLS"); n && std::atoi(n) > 0) kills = std::atoi(n);
    const bool logWas = platform::Log::Enabled();
    platform::Log::SetEnabled(false);

    // How long an unkilled start takes to repair the save, from the fork on.
    std::chrono::microseconds full{0};
    for (int i = 0; i < 3; ++i) {
        TempDir dir;
        MakeDamagedSave(dir.path(), i % 2 == 0);
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            { PreferenceStore store(dir.path()); }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        full = std::max(full, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::mt19937 rng(2027);
    std::uniform_int_distribution<long> delayUs(0, full.count());
    int lost = 0;
    for (int k = 0; k < kills; ++k) {
        TempDir dir;
        MakeDamagedSave(dir.path(), k % 2 == 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            { PreferenceStore store(dir.path()); }
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        PreferenceStore store(dir.path());
        const std::string differences = Differences(store, DamagedSaveValues());
        if (!differences.empty()) {
            ++lost;
            ADD_FAILURE() << "kill " << k << (k % 2 == 0 ? " (with a backup)" : " (no backup)") << ":" << differences;
        }
        EXPECT_TRUE(store.IsSaving());
        EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3.recovery")) << "kill " << k;
    }
    platform::Log::SetEnabled(logWas);
    std::printf("%d kills spread over the %lld us of a repair: %d lost a value\n", kills, static_cast<long long>(full.count()),
                lost);
}

// No room for the repaired file (here: a process that may not write files past 8 KB): the damaged
// file stays where it was, the game plays on in memory with every value and one message, and the
// next start with room repairs it.
TEST(Repair, NoRoomForTheRepairLeavesTheDamagedFileWhereItWas) {
    TempDir dir;
    MakeDamagedSave(dir.path(), false);
    // Without its write-ahead log (which would need room of its own to be opened at all).
    std::string damaged = ReadFile(dir / PreferenceStore::kFileName);
    damaged[18] = damaged[19] = 1;
    WriteFile(dir / PreferenceStore::kFileName, damaged);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
        LogCapture log;
        PreferenceStore store(dir.path());
        const bool ok = !store.IsSaving() && Differences(store, DamagedSaveValues()).empty() && log.Errors().size() == 1 &&
            log.Errors()[0].find("no room to repair") != std::string::npos &&
            log.Errors()[0].find("stays as it was") != std::string::npos;
        if (!ok && !log.Errors().empty()) std::fprintf(stderr, "said: %s\n", log.Errors()[0].c_str());
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the start without room did not play on with every value and one message";

    // Nothing was changed or left behind.
    EXPECT_EQ(ReadFile(dir / PreferenceStore::kFileName), damaged);
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "prefs.sqlite3" || name == "prefs.lock") << name;
    }
    LogCapture log;
    PreferenceStore store(dir.path());
    EXPECT_TRUE(store.IsSaving());
    EXPECT_EQ(Differences(store, DamagedSaveValues()), "");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("13 entries were recovered"), std::string::npos) << log.Errors()[0];
}

// A repair cut short after its note was written (the set-aside copy made, the damaged file's own
// log already gone): the next start finishes it from the copy the note names.
TEST(Repair, AStartFinishesARepairThatWasCutShort) {
    TempDir dir;
    MakeDamagedSave(dir.path(), false);
    const fs::path aside = dir / "prefs.sqlite3.corrupt-20270101T000000Z";
    fs::copy_file(dir / PreferenceStore::kFileName, aside);
    WriteFile(dir / "prefs.sqlite3.recovery", aside.filename().string() + "\n");
    // The file under its own name lost everything since (as if its log had been set aside too).
    WriteFile(dir / PreferenceStore::kFileName, std::string(4096, '\0'));
    LogCapture log;
    PreferenceStore store(dir.path());
    EXPECT_EQ(Differences(store, DamagedSaveValues()), "");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("cut short"), std::string::npos) << log.Errors()[0];
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3.recovery"));

    // A note that names anything but a set-aside file of the folder is not followed.
    store.Close();
    WriteFile(dir / "prefs.sqlite3.recovery", "../elsewhere/prefs.sqlite3.corrupt-x\n");
    PreferenceStore again(dir.path());
    EXPECT_EQ(Differences(again, DamagedSaveValues()), "");
    EXPECT_EQ(log.Errors().size(), 1u);
}

// A table a later version of the game adds is no damage: the save is used as it is and the table
// stays.
TEST(Repair, ATableALaterVersionAddsIsLeftAlone) {
    TempDir dir;
    MakeTodaysSave(dir.path());
    ASSERT_NO_FATAL_FAILURE(ExecOnSave(dir.path(),
                                       "CREATE TABLE achievements(id INTEGER PRIMARY KEY, name TEXT); "
                                       "INSERT INTO achievements(name) VALUES ('first cut')"));
    LogCapture log;
    {
        PreferenceStore store(dir.path());
        EXPECT_EQ(Differences(store), "");
        store.SetInt("GamesPlayed", 9);
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / PreferenceStore::kFileName).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM achievements", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "first cut");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// An older version's repair that stopped after it set the damaged file aside and made an empty
// fresh one: the next start carries the set-aside entries over.
TEST(Repair, AnEmptyFileBesideASetAsideCopyGetsItsEntries) {
    TempDir dir;
    MakeDamagedSave(dir.path(), false);
    fs::rename(dir / PreferenceStore::kFileName, dir / "prefs.sqlite3.corrupt-20260101T000000Z");
    ASSERT_NO_FATAL_FAILURE(ExecOnSave(dir.path(),
                                       "CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind "
                                       "IN ('int','float','string')), value NOT NULL)"));
    LogCapture log;
    {
        PreferenceStore store(dir.path());
        EXPECT_EQ(Differences(store, DamagedSaveValues()), "");
    }
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("did not carry over the 13 entries"), std::string::npos) << log.Errors()[0];
    // Once carried over (and saved with a checksum), an emptied save stays empty.
    {
        PreferenceStore store(dir.path());
        store.DeleteAll();
    }
    PreferenceStore again(dir.path());
    EXPECT_FALSE(again.HasKey("BestScore"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

// Every bit of the game's own save as this version keeps it, and of its backup, one at a time (a
// strided sample in the suite): no flip may lose or change a value, or stop the saving.
TEST(Repair, NoSingleBitFlipOfTodaysSaveLosesOrChangesAValue) {
    const char* full = std::getenv("ZINTOR_FULL_BITFLIP_SCAN");
    std::size_t stride = full && *full == '1' ? 1 : 97;
    std::size_t shard = 0, shards = 1;
    if (const char* s = std::getenv("ZINTOR_BITFLIP_SHARD");
        s && std::sscanf(s, "%zu/%zu", &shard, &shards) == 2 && shards > 0 && shard < shards) {
    } else {
        shard = 0;
        shards = 1;
    }
    TempDir source;
    const std::string bytes = MakeTodaysSave(source.path());
    const std::string backup = ReadFile(source / PreferenceStore::kBackupFileName);
    ASSERT_FALSE(fs::exists(source / "prefs.sqlite3-wal"));

    const bool logWas = platform::Log::Enabled();
    platform::Log::SetEnabled(false);
    const std::string scratch = access("/dev/shm", W_OK) == 0 ? "/dev/shm/zintor-bitflip" : "zintor-bitflip";
    std::size_t tried = 0, lostOrChanged = 0, flipsThatHarmed = 0, notSaving = 0;
    std::map<std::string, std::size_t> harms;
    const std::size_t bits = bytes.size() * 8;
    // The save's own bits, then its backup's.
    for (const bool inBackup : {false, true}) {
        const std::string& target = inBackup ? backup : bytes;
        for (std::size_t bit = shard * stride; bit < target.size() * 8; bit += stride * shards) {
            TempDir dir(scratch);
            std::string damaged = target;
            damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
            WriteFile(dir / PreferenceStore::kFileName, inBackup ? bytes : damaged);
            WriteFile(dir / PreferenceStore::kBackupFileName, inBackup ? damaged : backup);
            ++tried;
            std::string harm;
            {
                PreferenceStore store(dir.path());
                harm = Differences(store);
                if (!store.IsSaving()) {
                    ++notSaving;
                    harm += " not saving;";
                }
                store.SetInt("GamesPlayed", 9);
                store.Flush();
            }
            {
                auto want = kGameValues;
                want["GamesPlayed"] = 9;
                PreferenceStore store(dir.path());
                const std::string next = Differences(store, want);
                if (!next.empty()) harm += " at the next start:" + next;
            }
            if (!harm.empty()) {
                ++flipsThatHarmed;
                for (char c : harm) lostOrChanged += c == ';';
                ++harms[harm];
                ADD_FAILURE() << (inBackup ? "backup " : "") << "bit " << bit << " (byte " << bit / 8 << ", bit " << bit % 8
                              << "):" << harm;
            }
        }
    }
    platform::Log::SetEnabled(logWas);
    std::printf("today's save: %zu flips of its %zu bits and its backup's %zu (shard %zu/%zu), %zu flips lost or "
                "changed %zu values, %zu left the game not saving\n",
                tried, bits, backup.size() * 8, shard, shards, flipsThatHarmed, lostOrChanged, notSaving);
    for (const auto& [what, n] : harms) std::printf("  %zu x%s\n", n, what.c_str());
}
