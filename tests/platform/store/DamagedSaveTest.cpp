// Saved data damaged on disk: whatever the damage, after the game opens the file and saves once,
// nothing the damaged file still held readably is lost, and saving works from then on.
//
// The inputs are saves that once hurt the game (corpus/) and a scan that flips bits of a save made
// by the store. The suite flips a strided sample of the bits; ZINTOR_FULL_BITFLIP_SCAN=1 flips every
// bit (scripts/bitflip-scan runs that and prints the figures).
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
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

const fs::path kCorpus = fs::path(ZINTOR_SOURCE_DIR) / "tests/platform/store/corpus";

// A row as the sqlite3 shell would show it: kind and value as text.
struct Row {
    std::string kind, value;
    bool operator==(const Row&) const = default;
};
using Rows = std::map<std::string, Row>;

// A column of the current result row as text, all its bytes ("" for NULL).
std::string ColumnText(sqlite3_stmt* s, int c) {
    const auto* t = sqlite3_column_text(s, c);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, c))) : std::string();
}

// Reads straight from a file, read-only, apart from the store: each key of `wanted` that can be
// found with its value, either by its rowid or by a scan of the table.
Rows ReadableOf(const fs::path& file, const std::map<std::string, std::pair<std::int64_t, Row>>& wanted) {
    Rows out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    for (const auto& [key, want] : wanted) {
        for (const char* sql : {"SELECT key, kind, CAST(value AS TEXT) FROM entries WHERE rowid = ?2",
                                "SELECT key, kind, CAST(value AS TEXT) FROM entries NOT INDEXED WHERE key = ?1"}) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(s, 2, want.first);
                if (sqlite3_step(s) == SQLITE_ROW && ColumnText(s, 0) == key &&
                    Row{ColumnText(s, 1), ColumnText(s, 2)} == want.second)
                    out[key] = want.second;
            }
            sqlite3_finalize(s);
        }
    }
    sqlite3_close(db);
    return out;
}

// Every row of a healthy file, by key, with its rowid.
std::map<std::string, std::pair<std::int64_t, Row>> AllRows(const fs::path& file) {
    std::map<std::string, std::pair<std::int64_t, Row>> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, key, kind, CAST(value AS TEXT) FROM entries", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        out[ColumnText(s, 1)] = {sqlite3_column_int64(s, 0), Row{ColumnText(s, 2), ColumnText(s, 3)}};
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// The folder's file after the game: whole, one row per key, and its rows.
struct Outcome {
    std::string check;
    int duplicateKeys = -1;
    Rows rows;
};
Outcome Inspect(const fs::path& file) {
    Outcome o;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        o.check = "cannot open";
        return o;
    }
    auto one = [db](const char* sql) {
        sqlite3_stmt* s = nullptr;
        std::string v = "error";
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
            v = ColumnText(s, 0);
        }
        sqlite3_finalize(s);
        return v;
    };
    o.check = one("PRAGMA integrity_check");
    o.duplicateKeys = std::atoi(one("SELECT count(*) - count(DISTINCT key) FROM entries NOT INDEXED").c_str());
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, kind, CAST(value AS TEXT) FROM entries NOT INDEXED", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        o.rows[ColumnText(s, 0)] = Row{ColumnText(s, 1), ColumnText(s, 2)};
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return o;
}

// One start of the game on a damaged save: it opens the folder, plays a game (two frames of
// saves and the flush at the end) and quits; then a second start saves once more. Returns what went
// wrong for the player, or "" when nothing did.
std::string PlayOn(const fs::path& dir, const std::map<std::string, std::pair<std::int64_t, Row>>& original) {
    const fs::path file = dir / PreferenceStore::kFileName;
    const Rows readable = ReadableOf(file, original);
    std::int32_t played = 0;
    {
        PreferenceStore store(dir);
        if (!store.IsSaving()) return "the store does not save";
        played = store.GetInt("GamesPlayed", 0) + 1;
        store.SetInt("GamesPlayed", played);
        if (!store.CommitIfDirty()) return "the first commit failed";
        store.SetString("LastRun", "after the damage");
        store.SetFloat("AudioGroup.Master.Volume", -6.5f);
        if (!store.CommitIfDirty()) return "the second commit failed";
        if (!store.Flush()) return "the flush failed";
    }
    {
        PreferenceStore store(dir);
        if (!store.IsSaving()) return "the store does not save at the next start";
        if (store.GetInt("GamesPlayed") != played) return "GamesPlayed went back";
        store.SetInt("GamesPlayed", played + 1);
        if (!store.Flush()) return "the flush at the next start failed";
    }
    const Outcome after = Inspect(file);
    if (after.check != "ok") return "the file fails its check: " + after.check;
    if (after.duplicateKeys != 0) return std::to_string(after.duplicateKeys) + " keys have two rows";
    for (const auto& [key, row] : readable) {
        if (key == "GamesPlayed") continue;
        const auto it = after.rows.find(key);
        if (it == after.rows.end()) return "lost " + key;
        if (!(it->second == row)) return "changed " + key + " from " + row.value + " to " + it->second.value;
    }
    if (!after.rows.contains("LastRun")) return "lost the new LastRun";
    if (!after.rows.contains("GamesPlayed")) return "lost GamesPlayed";
    if (after.rows.at("GamesPlayed").value != std::to_string(played + 1)) return "lost the new GamesPlayed";
    return {};
}

// A save the way the game makes one: a dozen counters and flags, and a few longer strings, so the
// table and its key index span several pages.
void MakeGameSave(const fs::path& dir) {
    PreferenceStore store(dir);
    store.SetInt("TesterRibbonShown", 0);
    store.SetInt("SoundMuted", 0);
    store.SetInt("BestScore", 96);
    store.SetInt("SelectedSkin", 2);
    store.SetInt("GamesPlayed", 4);
    store.SetInt("ConsecutiveNearMisses", 15);
    for (int i = 0; i < 6; ++i) store.SetInt("SawSkins" + std::to_string(i), i % 2);
    store.SetFloat("AudioGroup.Effects.Volume", -3.0f);
    store.SetInt("AudioGroup.Effects.Mute", 0);
    for (int i = 0; i < 24; ++i) store.SetString("Note" + std::to_string(i), std::string(40 + 3 * i, 'a' + i % 26));
    store.Flush();
}

// Flips each `stride`-th bit of `bytes` (a healthy save holding `original`) and plays on each
// damaged copy; returns the number of flips that harmed the player.
std::size_t ScanBitFlips(const std::string& label, const std::string& bytes,
                         const std::map<std::string, std::pair<std::int64_t, Row>>& original, std::size_t stride) {
    const std::size_t bits = bytes.size() * 8;
    std::size_t tried = 0, harmed = 0, setAside = 0;
    std::map<std::string, std::size_t> harms;
    const bool logWas = platform::Log::Enabled();
    platform::Log::SetEnabled(false);
    // Each trial syncs its saves; in memory-backed /dev/shm that costs nothing.
    const std::string scratch = access("/dev/shm", W_OK) == 0 ? "/dev/shm/zintor-bitflip" : "zintor-bitflip";
    for (std::size_t bit = 0; bit < bits; bit += stride) {
        TempDir dir(scratch); // an absolute prefix replaces the temporary folder
        std::string damaged = bytes;
        damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
        WriteFile(dir / PreferenceStore::kFileName, damaged);
        const std::string harm = PlayOn(dir.path(), original);
        ++tried;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm")) {
                ++setAside;
                break;
            }
        }
        if (!harm.empty()) {
            ++harmed;
            ++harms[harm];
            ADD_FAILURE() << label << ": bit " << bit << " (byte " << bit / 8 << ", bit " << bit % 8 << "): " << harm;
        }
    }
    platform::Log::SetEnabled(logWas);
    std::printf("%s: %zu bit flips tried of %zu bits, %zu set aside as damaged, %zu harmed the player\n", label.c_str(), tried,
                bits, setAside, harmed);
    for (const auto& [what, n] : harms) std::printf("  %zu x %s\n", n, what.c_str());
    return harmed;
}

// A damaged byte in the table's definition, seen by a connection open on the file from its next
// statement on (as after a change of schema): every save of an int now breaks the CHECK.
void BreakTheIntCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    const int version = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    const std::string sql = "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = replace(sql, '''int''', "
                            "'''jnt''') WHERE name = 'entries'; PRAGMA schema_version=" +
        std::to_string(version + 1);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace

// The saves that once broke the game: each is set aside, every row comes back, saving works.
TEST(DamagedSave, SavesThatOnceBrokeTheGameLoseNothing) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(kCorpus)) {
        if (e.path().extension() != ".sqlite3") continue;
        ++files;
        SCOPED_TRACE(e.path().filename().string());
        TempDir dir;
        fs::copy_file(e.path(), dir / PreferenceStore::kFileName);
        // All the damaged files hold the same 13 rows readably.
        const auto original = AllRows(dir / PreferenceStore::kFileName);
        ASSERT_EQ(original.size(), 13u);
        LogCapture log;
        EXPECT_EQ(PlayOn(dir.path(), original), "");
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("moved aside"), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find("13 entries were recovered"), std::string::npos) << log.Errors()[0];
        PreferenceStore again(dir.path());
        EXPECT_EQ(again.GetInt("BestScore"), 4242);
        EXPECT_EQ(again.GetInt("ConsecutiveNearMisses"), 33);
        EXPECT_EQ(again.GetInt("GamesPlayed"), 79);
    }
    EXPECT_EQ(files, 5);
}

// The file goes bad while the game runs: the commit that finds out replaces it at once, with what
// the old file still held and everything the game holds, its deletions included.
TEST(DamagedSave, AFileThatGoesBadWhilePlayingIsReplacedInTheSameCommit) {
    TempDir dir;
    auto store = std::make_unique<PreferenceStore>(dir.path());
    store->SetInt("BestScore", 10);
    store->SetInt("Removed", 1);
    for (int i = 0; i < 60; ++i) store->SetString("Note" + std::to_string(i), std::string(80, 'n'));
    ASSERT_TRUE(store->Flush());
    store->DeleteKey("Removed");
    ASSERT_TRUE(store->Flush());

    BreakTheIntCheck(dir / PreferenceStore::kFileName);
    ASSERT_FALSE(HasFailure());
    LogCapture log;
    store->SetInt("BestScore", 11);
    store->SetInt("GamesPlayed", 3);
    EXPECT_TRUE(store->CommitIfDirty());
    EXPECT_FALSE(store->IsDirty());
    EXPECT_TRUE(store->IsSaving());
    ASSERT_EQ(log.Errors().size(), 1u) << (log.Errors().empty() ? "" : log.Errors()[0]);
    EXPECT_NE(log.Errors()[0].find("moved aside"), std::string::npos);
    store->SetInt("GamesPlayed", 4);
    EXPECT_TRUE(store->CommitIfDirty());
    store.reset();

    const Outcome after = Inspect(dir / PreferenceStore::kFileName);
    EXPECT_EQ(after.check, "ok");
    EXPECT_EQ(after.duplicateKeys, 0);
    EXPECT_EQ(after.rows.size(), 62u);
    EXPECT_EQ(after.rows.at("BestScore").value, "11");
    EXPECT_EQ(after.rows.at("GamesPlayed").value, "4");
    EXPECT_FALSE(after.rows.contains("Removed"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

// Progress the player erased stays erased, even when the commit that erases it finds the file
// damaged: the old file's rows are not carried into the fresh one.
TEST(DamagedSave, WhatDeleteAllErasedDoesNotComeBackFromADamagedFile) {
    TempDir dir;
    auto store = std::make_unique<PreferenceStore>(dir.path());
    store->SetInt("BestScore", 10);
    store->SetString("Name", "old");
    ASSERT_TRUE(store->Flush());

    BreakTheIntCheck(dir / PreferenceStore::kFileName);
    ASSERT_FALSE(HasFailure());
    LogCapture log;
    store->DeleteAll();
    store->SetInt("GamesPlayed", 1); // breaks the CHECK: the commit finds the damage
    EXPECT_TRUE(store->CommitIfDirty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("moved aside"), std::string::npos) << log.Errors()[0];
    EXPECT_FALSE(store->HasKey("BestScore"));
    EXPECT_FALSE(store->HasKey("Name"));
    store.reset();

    const Outcome after = Inspect(dir / PreferenceStore::kFileName);
    EXPECT_EQ(after.check, "ok");
    EXPECT_EQ(after.rows.size(), 1u);
    EXPECT_EQ(after.rows.at("GamesPlayed").value, "1");
    PreferenceStore again(dir.path());
    EXPECT_FALSE(again.HasKey("BestScore"));
    EXPECT_FALSE(again.HasKey("Name"));
    EXPECT_EQ(again.GetInt("GamesPlayed"), 1);
}

// Every bit of two small saves, one at a time (a strided sample in the suite): the game's own save
// as it once was on a player's disk, and one the store makes here with longer entries. No flip may
// cost the player a readable entry, a save, or a whole file.
TEST(DamagedSave, NoSingleBitFlipLosesReadableProgress) {
    const char* full = std::getenv("ZINTOR_FULL_BITFLIP_SCAN");
    const bool everyBit = full && *full == '1';
    // A prime stride visits every bit position within a byte and every part of every page.
    std::size_t stride = everyBit ? 1 : 53;
    if (const char* given = std::getenv("ZINTOR_BITFLIP_STRIDE"); given && std::atoi(given) > 0)
        stride = static_cast<std::size_t>(std::atoi(given));

    // The player's save before its header byte 18 was flipped: flipped back, it is whole again.
    {
        TempDir source;
        std::string bytes = ReadFile(kCorpus / "prefs-bitflip-18-0.sqlite3");
        bytes[18] = static_cast<char>(bytes[18] ^ 1);
        WriteFile(source / PreferenceStore::kFileName, bytes);
        const Outcome healthy = Inspect(source / PreferenceStore::kFileName);
        ASSERT_EQ(healthy.check, "ok");
        const auto original = AllRows(source / PreferenceStore::kFileName);
        ASSERT_EQ(original.size(), 13u);
        EXPECT_EQ(ScanBitFlips("the game's save", bytes, original, stride), 0u);
    }
    {
        TempDir source;
        MakeGameSave(source.path());
        const fs::path made = source / PreferenceStore::kFileName;
        ASSERT_FALSE(fs::exists(source / "prefs.sqlite3-wal")) << "the save is expected in one file";
        const auto original = AllRows(made);
        ASSERT_EQ(original.size(), 38u);
        EXPECT_EQ(ScanBitFlips("a save with longer entries", ReadFile(made), original, stride), 0u);
    }
}
