/*
 * Checks what a PreferenceStore keeps in memory, what reaches its SQLite file and when, and what
 * becomes of a file it cannot read. Tests that need no file use InMemory(). The others work in a
 * temporary folder and mostly write, commit and reopen, so that the reads come from the file and
 * not from memory. RawDb goes at the same file through plain SQLite to read rows, hold the write
 * lock or plant bad content. The broken-file test runs a table of builders, lets the store open
 * what each one leaves, and finds the set-aside file by its name.
 */
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/FileBytes.h"
#include "support/LogCapture.h"

using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::WriteFile;
#include "support/TempDir.h"

using platform::PreferenceStore;
using platform::PreferenceStoreError;

namespace {

// A raw connection to the file, as a person with the sqlite3 shell would have.
class RawDb {
public:
    // A missing file is created, which lets the bad-file cases build a database of the wrong shape
    // from nothing.
    explicit RawDb(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.string());
        // Waits up to two seconds for a lock held by another connection before a statement fails
        // as busy.
        sqlite3_busy_timeout(db_, 2000);
    }
    ~RawDb() { sqlite3_close(db_); }
    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            // The message belongs to SQLite, so it is copied into a string before it is freed and
            // the copy goes into the exception.
            std::string msg = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(sql + ": " + msg);
        }
    }
    // Rows of "key|kind|value|storage class", ordered by key.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        // typeof(value) gives the storage class SQLite really used, so a number stored as text
        // would show up as "text" even if its kind said "int".
        sqlite3_prepare_v2(db_, "SELECT key, kind, value, typeof(value) FROM entries ORDER BY key", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < 4; ++c) {
                if (c) row += '|';
                const auto* t = sqlite3_column_text(s, c);
                // The length comes from SQLite and not from a terminator, so text with a zero byte
                // inside is kept whole. A NULL column has no text pointer and adds nothing.
                row.append(t ? reinterpret_cast<const char*>(t) : "", sqlite3_column_bytes(s, c));
            }
            out.push_back(row);
        }
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// The set-aside files of the folder, sorted; without the side files unless asked.
std::vector<std::filesystem::path> SetAsideFiles(const std::filesystem::path& dir, bool withSideFiles = false) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // Side files keep their suffix at the very end of the set-aside name, so the ending tells
        // them from the database itself.
        const bool side = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.find(".corrupt-") != std::string::npos && (withSideFiles || !side)) out.push_back(e.path());
    }
    // Directory iteration has no fixed order; sorting gives the caller the same order each time.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// ---- values, types and defaults -------------------------------------------------------------------

TEST(PreferenceStore, MissingKeysReadAsTheDefault) {
    auto store = PreferenceStore::InMemory();
    EXPECT_FALSE(store->HasKey("BestScore"));
    EXPECT_EQ(store->GetInt("BestScore"), 0);
    EXPECT_EQ(store->GetInt("BestScore", 42), 42);
    // Exact comparison is right here: the default is handed back as given, with no arithmetic in
    // between.
    EXPECT_EQ(store->GetFloat("Volume"), 0.0f);
    EXPECT_EQ(store->GetFloat("Volume", -3.5f), -3.5f);
    EXPECT_EQ(store->GetString("Name"), "");
    EXPECT_EQ(store->GetString("Name", "nobody"), "nobody");
}

// An entry has one type: reading it as another gives the default, writing another type replaces it.
TEST(PreferenceStore, ReadingAnotherTypeYieldsTheDefault) {
    auto store = PreferenceStore::InMemory();
    store->SetInt("k", 5);
    EXPECT_EQ(store->GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("k", "d"), "d");
    // HasKey asks only whether there is an entry, whatever its type, so it stays true while the
    // float and string reads above fall back to their defaults.
    EXPECT_TRUE(store->HasKey("k"));

    store->SetFloat("k", 2.25f);
    EXPECT_EQ(store->GetInt("k", -1), -1);
    EXPECT_EQ(store->GetFloat("k"), 2.25f);

    // The text is a valid number on purpose: GetInt must still give -1, since a string is not
    // parsed into a number.
    store->SetString("k", "5");
    EXPECT_EQ(store->GetInt("k", -1), -1);
    EXPECT_EQ(store->GetFloat("k", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("k"), "5");
}

// Every kind of value comes back from the file exactly as it went in, and keys and values that look
// like SQL are just text.
TEST(PreferenceStore, ValuesSurviveReopeningExactly) {
    // Exactly one of i, f and s is set in each case; the one that is set picks the setter and,
    // after the reopening, the getter to check.
    struct Case {
        std::string key;
        std::optional<std::int32_t> i;
        std::optional<float> f;
        std::optional<std::string> s;
    };
    const std::vector<Case> cases = {
        {"IntMax", std::numeric_limits<std::int32_t>::max(), {}, {}},
        {"IntMin", std::numeric_limits<std::int32_t>::min(), {}, {}},
        {"Zero", 0, {}, {}},
        {"FloatSmallest", {}, std::numeric_limits<float>::denorm_min(), {}},
        {"FloatMax", {}, std::numeric_limits<float>::max(), {}},
        {"FloatThird", {}, 1.0f / 3.0f, {}},
        {"FloatNegZero", {}, -0.0f, {}},
        {"FloatInf", {}, std::numeric_limits<float>::infinity(), {}},
        {"FloatNegInf", {}, -std::numeric_limits<float>::infinity(), {}},
        {"Empty", {}, {}, std::string()},
        {"Utf8", {}, {}, std::string("s\xC3\xA4ge \xE2\x9C\x82 \xF0\x9F\x98\x80")},
        {"EmbeddedNul", {}, {}, std::string("a\0b", 3)},
        {"Quote'); DROP TABLE entries; --", {}, {}, std::string("'); DELETE FROM entries; --")},
        {"Big", {}, {}, std::string(PreferenceStore::kMaxStringBytes, 'x')},
        {std::string(PreferenceStore::kMaxKeyBytes, 'k'), 7, {}, {}},
    };
    // The arrow reaches the PreferenceStore itself, while the dot calls the helper's own methods,
    // such as Reopen() and file().
    TempStore store;
    for (const auto& c : cases) {
        if (c.i) store->SetInt(c.key, *c.i);
        if (c.f) store->SetFloat(c.key, *c.f);
        if (c.s) store->SetString(c.key, *c.s);
    }
    ASSERT_TRUE(store->CommitIfDirty());
    store.Reopen();
    for (const auto& c : cases) {
        // One key is as long as the store allows, so the trace shows only the first 40 bytes.
        SCOPED_TRACE(c.key.substr(0, 40));
        ASSERT_TRUE(store->HasKey(c.key));
        if (c.i) {
            // The default of 1 is none of the expected integers, so a lost entry or one of the
            // wrong type cannot pass by way of its default. The float and string reads below
            // choose their defaults the same way; for strings this is what tells a stored empty
            // text from a missing one.
            EXPECT_EQ(store->GetInt(c.key, 1), *c.i);
        }
        if (c.f) {
            const float got = store->GetFloat(c.key, 1.0f);
            EXPECT_EQ(got, *c.f);
            // -0.0f equals 0.0f, so the comparison above would not notice a lost minus sign. The
            // sign bit does.
            EXPECT_EQ(std::signbit(got), std::signbit(*c.f));
        }
        if (c.s) {
            EXPECT_EQ(store->GetString(c.key, "default"), *c.s);
        }
    }
}

// The table is the one a person inspects with the sqlite3 shell.
TEST(PreferenceStore, TheFileHoldsOneReadableRowPerEntry) {
    TempStore store;
    store->SetInt("BestScore", 12);
    store->SetFloat("AudioGroup.master.Volume", -6.5f);
    store->SetString("Name", "saw");
    // Closing first puts the pending entries in the file, so the raw connection finds all three
    // rows.
    store.Close();
    RawDb raw(store.file());
    // Rows come sorted by key and not in the order they were written. -6.5 has an exact binary
    // form, so the float turned into a double prints without stray digits.
    EXPECT_EQ(raw.Rows(),
              (std::vector<std::string>{"AudioGroup.master.Volume|float|-6.5|real", "BestScore|int|12|integer",
                                        "Name|string|saw|text"}));
}

// ---- commits --------------------------------------------------------------------------------------

// Writes are in memory until the frame's commit; then another reader of the file sees all of them.
TEST(PreferenceStore, WritesReachTheFileAtTheCommit) {
    TempStore store;
    store->SetInt("BestScore", 3);
    store->SetInt("GamesPlayed", 9);
    EXPECT_EQ(store->GetInt("BestScore"), 3);
    EXPECT_TRUE(store->IsDirty());
    {
        // This store is opened while the first one is still writing the folder. It can read what
        // has been committed, and the pending score of 3 is not yet part of that.
        PreferenceStore other(store.dir());
        EXPECT_FALSE(other.HasKey("BestScore"));
    }
    ASSERT_TRUE(store->CommitIfDirty());
    EXPECT_FALSE(store->IsDirty());
    {
        // A newly opened store, so what it reads is the file as it stands after the commit.
        PreferenceStore other(store.dir());
        EXPECT_EQ(other.GetInt("BestScore"), 3);
        EXPECT_EQ(other.GetInt("GamesPlayed"), 9);
    }
    store->SetInt("BestScore", 4);
    // Flush() commits as well: no CommitIfDirty() comes before it, yet the next store reads 4.
    ASSERT_TRUE(store->Flush());
    ASSERT_TRUE(store->Flush()); // nothing pending: syncs what is there
    PreferenceStore other(store.dir());
    EXPECT_EQ(other.GetInt("BestScore"), 4);
}

// Deletions have to reach the file like writes do, and the order of calls within one batch decides
// what remains. The keys are saved first, so that each deletion has a row in the file to remove.
TEST(PreferenceStore, DeletionsArePersisted) {
    TempStore store;
    store->SetInt("a", 1);
    store->SetFloat("b", 2.0f);
    store->SetString("c", "3");
    ASSERT_TRUE(store->CommitIfDirty());

    store->DeleteKey("a");
    // Deleting a key that does not exist is no error, and the commit that follows still succeeds.
    store->DeleteKey("never-there");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", -1), -1);
    ASSERT_TRUE(store->CommitIfDirty());
    store.Reopen();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_TRUE(store->HasKey("b"));
    EXPECT_TRUE(store->HasKey("c"));

    // Deleted and written again in the same frame: the write wins.
    store->DeleteKey("b");
    store->SetFloat("b", 5.0f);
    // Everything goes, and what is written after DeleteAll in the same frame stays.
    store->SetInt("x", 1);
    // Three kinds of entry must go here: "c" is only in the file, "x" is only pending, and "b" is
    // in the file with a newer write pending. Clearing just the file or just the pending changes
    // would leave one of them behind.
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_FALSE(store->HasKey("b"));
    store->SetInt("d", 4);
    ASSERT_TRUE(store->CommitIfDirty());
    // The reopening shows that the file agrees with what memory answered: of everything written so
    // far only "d" is left.
    store.Reopen();
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_FALSE(store->HasKey("x"));
    EXPECT_EQ(store->GetInt("d"), 4);
}

// A player who quits between two commits loses nothing, because closing the store writes the
// pending batch.
TEST(PreferenceStore, DestructionCommitsWhatIsPending) {
    TempStore store;
    store->SetInt("GamesPlayed", 2);
    store->SetString("SelectedSkin", "gold");
    store.Reopen(); // no CommitIfDirty: the close commits
    EXPECT_EQ(store->GetInt("GamesPlayed"), 2);
    EXPECT_EQ(store->GetString("SelectedSkin"), "gold");
}

// Another process holds the file's write lock: the commit fails, the changes stay pending (and
// readable), one error is logged for the whole run of failures, and the next commit writes them.
TEST(PreferenceStore, AFailedCommitKeepsTheBatchAndRetries) {
    TempStore store;
    store->SetInt("BestScore", 1);
    ASSERT_TRUE(store->CommitIfDirty());

    LogCapture log;
    // Held by pointer so that the connection can be dropped halfway through the test, before the
    // retry.
    auto locker = std::make_unique<RawDb>(store.file());
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first
    // statement that needs it.
    locker->Exec("BEGIN IMMEDIATE");
    // The batch depends on its order: the score of 2 is wiped by DeleteAll, and the 5 comes after
    // it. A retry that wrote the 5 first and cleared the table afterwards would lose it.
    store->SetInt("BestScore", 2);
    store->DeleteAll();
    store->SetInt("GamesPlayed", 5);
    EXPECT_FALSE(store->CommitIfDirty());
    // The second failure in a row must not log again, which the count of one error below confirms.
    EXPECT_FALSE(store->CommitIfDirty());
    EXPECT_TRUE(store->IsDirty());
    EXPECT_EQ(store->GetInt("GamesPlayed"), 5);
    EXPECT_EQ(log.Errors().size(), 1u);

    locker->Exec("ROLLBACK");
    locker.reset();
    EXPECT_TRUE(store->CommitIfDirty());
    EXPECT_FALSE(store->IsDirty());
    // Still the one error from the first failure: the commit that succeeds adds none.
    EXPECT_EQ(log.Errors().size(), 1u);

    // Read through another store, since the first would answer from memory even if the retry had
    // written nothing. BestScore is gone although it had been saved as 1, so DeleteAll reached the
    // file too.
    PreferenceStore other(store.dir());
    EXPECT_FALSE(other.HasKey("BestScore"));
    EXPECT_EQ(other.GetInt("GamesPlayed"), 5);
}

// ---- bounds ---------------------------------------------------------------------------------------

TEST(PreferenceStore, BadKeysAreRefusedByEveryOperation) {
    auto store = PreferenceStore::InMemory();
    // One key on each side of the allowed range of 1 to kMaxKeyBytes bytes. The longest key that
    // is allowed is stored and read back in ValuesSurviveReopeningExactly.
    const std::vector<std::string> badKeys = {"", std::string(PreferenceStore::kMaxKeyBytes + 1, 'k')};
    for (const auto& key : badKeys) {
        SCOPED_TRACE(key.size());
        EXPECT_THROW(store->SetInt(key, 1), PreferenceStoreError);
        EXPECT_THROW(store->SetFloat(key, 1.0f), PreferenceStoreError);
        // Key and value are both bad here, as in the oversized string below; the call must throw
        // the same error type as for a bad key alone.
        EXPECT_THROW(store->SetFloat(key, std::nanf("")), PreferenceStoreError);
        EXPECT_THROW(store->SetString(key, "v"), PreferenceStoreError);
        EXPECT_THROW(store->SetString(key, std::string(PreferenceStore::kMaxStringBytes + 1, 'v')), PreferenceStoreError);
        EXPECT_THROW(store->GetInt(key), PreferenceStoreError);
        EXPECT_THROW(store->GetFloat(key), PreferenceStoreError);
        EXPECT_THROW(store->GetString(key), PreferenceStoreError);
        // Even a plain question about a bad key throws, where false might have been expected.
        EXPECT_THROW(store->HasKey(key), PreferenceStoreError);
        EXPECT_THROW(store->DeleteKey(key), PreferenceStoreError);
    }
    // A refused call leaves nothing pending, so no bad key can reach the file with a later commit.
    EXPECT_FALSE(store->IsDirty());
}

// A refused value leaves the entry as it was.
TEST(PreferenceStore, RefusedValuesChangeNothing) {
    TempStore store;
    store->SetFloat("Volume", -12.0f);
    store->SetString("Name", "saw");
    // Committed before the bad calls, so that IsDirty() below can only be true if one of them left
    // something behind.
    ASSERT_TRUE(store->CommitIfDirty());

    // Only NaN is refused: both infinities are valid values and survive a reopening, as the cases
    // further up show.
    EXPECT_THROW(store->SetFloat("Volume", std::numeric_limits<float>::quiet_NaN()), PreferenceStoreError);
    EXPECT_THROW(store->SetString("Name", std::string(PreferenceStore::kMaxStringBytes + 1, 'x')), PreferenceStoreError);
    EXPECT_FALSE(store->IsDirty());
    EXPECT_EQ(store->GetFloat("Volume"), -12.0f);
    EXPECT_EQ(store->GetString("Name"), "saw");
    // With nothing pending, a commit counts as a success.
    EXPECT_TRUE(store->CommitIfDirty());
    store.Reopen();
    EXPECT_EQ(store->GetFloat("Volume"), -12.0f);
    EXPECT_EQ(store->GetString("Name"), "saw");
}

// After Close() the object still answers from memory but takes no more changes. Close() also
// commits what is pending, since no commit is asked for here and the other store still finds the
// value.
TEST(PreferenceStore, AClosedStoreAnswersReadsAndRefusesWrites) {
    TempStore store;
    store->SetInt("a", 1);
    store->Close();
    EXPECT_EQ(store->GetInt("a"), 1);
    // A write that could no longer be saved throws instead of being dropped in silence.
    EXPECT_THROW(store->SetInt("a", 2), PreferenceStoreError);
    EXPECT_THROW(store->DeleteAll(), PreferenceStoreError);
    EXPECT_TRUE(store->CommitIfDirty());
    // Closing twice is allowed and does nothing harmful to the saved value, which is read below.
    store->Close();
    PreferenceStore other(store.dir());
    EXPECT_EQ(other.GetInt("a"), 1);
}

// ---- access ---------------------------------------------------------------------------------------

TEST(PreferenceStore, CurrentIsTheInstalledStore) {
    // Clears whatever an earlier test in the same process may have installed, so the throw below
    // does not depend on the order of tests.
    PreferenceStore::SetCurrent(nullptr);
    EXPECT_THROW(PreferenceStore::Current(), std::logic_error);
    {
        auto store = PreferenceStore::InMemory();
        // SetCurrent() takes a plain pointer and the test keeps ownership, so the store dies at
        // the end of this block while it is still installed.
        PreferenceStore::SetCurrent(store.get());
        EXPECT_EQ(&PreferenceStore::Current(), store.get());
    }
    // A destroyed store does not stay installed.
    EXPECT_FALSE(PreferenceStore::HasCurrent());
    EXPECT_THROW(PreferenceStore::Current(), std::logic_error);
}

// XDG_DATA_HOME counts only when it holds an absolute path. Unset, empty and relative values all
// fall back to .local/share under HOME, and the game's own folder name is added in either case.
TEST(PreferenceStore, DefaultDataDirFollowsXdgThenHome) {
    struct Case {
        const char* xdg; // nullptr: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/zintor"},
        {nullptr, "/home/p", "/home/p/.local/share/zintor"},
        {"", "/home/p", "/home/p/.local/share/zintor"},
        {"relative/dir", "/home/p", "/home/p/.local/share/zintor"},
    };
    // Copies the value, because the pointer from getenv() may not outlive the setenv() calls in
    // the loop. An empty optional means the variable was unset, which is not the same as set to an
    // empty text.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto oldXdg = saved("XDG_DATA_HOME");
    const auto oldHome = saved("HOME");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        // EXPECT and not ASSERT: a failure must not leave the test before the environment is
        // restored for the tests that follow.
        EXPECT_EQ(PreferenceStore::DefaultDataDir(), std::filesystem::path(c.expected));
    }
    if (oldXdg) setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", oldHome->c_str(), 1);
    else unsetenv("HOME");
}

// Opening a store creates the missing parents too: neither "a" nor "b" exists beforehand.
TEST(PreferenceStore, CreatesItsDataFolder) {
    TempDir dir;
    const auto nested = dir / "a" / "b" / "zintor";
    {
        PreferenceStore store(nested);
        store.SetInt("x", 1);
    }
    EXPECT_TRUE(std::filesystem::exists(nested / "prefs.sqlite3"));
    PreferenceStore again(nested);
    EXPECT_EQ(again.GetInt("x"), 1);
}

// ---- unreadable files -----------------------------------------------------------------------------

namespace {

// A valid database with enough rows to span many pages.
// A big save without its backup: what a damaged file alone still gives.
void MakeBigDatabase(const std::filesystem::path& dir) {
    {
        PreferenceStore store(dir);
        // Each value is one letter repeated 200 times, the letter chosen by i % 26, so key1 holds
        // 200 times 'b'. The 400 values alone take 80,000 bytes, enough for cutting or damaging
        // the file to hit some rows and miss others.
        for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    }
    // Removed once the store above has closed, so that nothing it writes on closing can put the
    // backup back.
    std::filesystem::remove(dir / PreferenceStore::kBackupFileName);
}

// One way to break a save. The builder gets an empty folder and must leave a prefs.sqlite3 in it;
// it is given the folder and not the file because some builders open a real store there first.
struct BadFile {
    const char* name;
    void (*make)(const std::filesystem::path& dir);
    // The rows left on the pages that survived are read back into the fresh file.
    bool rowsSurvive = false;
};

const BadFile kBadFiles[] = {
    {"garbage",
     [](const std::filesystem::path& dir) {
         // The fixed seed gives the same bytes on each run, so a failure can be repeated.
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (auto& b : bytes) b = static_cast<char>(rng());
         WriteFile(dir / "prefs.sqlite3", bytes);
     }},
    {"text", [](const std::filesystem::path& dir) { WriteFile(dir / "prefs.sqlite3", "BestScore=12\n"); }},
    {"truncated to half",
     [](const std::filesystem::path& dir) {
         MakeBigDatabase(dir);
         const auto p = dir / "prefs.sqlite3";
         // The first half keeps the header and the early pages, so part of the rows, key1 among
         // them, can still be read.
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
     },
     true},
    {"truncated inside the header",
     [](const std::filesystem::path& dir) {
         MakeBigDatabase(dir);
         // A SQLite header is 100 bytes long, so 60 bytes cut it short and no page of rows is
         // left.
         std::filesystem::resize_file(dir / "prefs.sqlite3", 60);
     }},
    {"damaged inside",
     [](const std::filesystem::path& dir) {
         MakeBigDatabase(dir);
         const auto p = dir / "prefs.sqlite3";
         std::string bytes = ReadFile(p);
         // Overwrites 192 bytes, from 4104 up to but not including 4296, and leaves the header at
         // the start of the file intact. The second bound keeps the loop inside a file that is
         // shorter than expected.
         for (std::size_t i = 4096 + 8; i < 4096 + 200 && i < bytes.size(); ++i) bytes[i] = '\x7f';
         WriteFile(p, bytes);
     }},
    {"another table",
     [](const std::filesystem::path& dir) {
         // A sound SQLite database, but without an entries table: being readable by SQLite is not
         // enough to be taken as a save.
         RawDb raw(dir / "prefs.sqlite3");
         raw.Exec("CREATE TABLE scores(player TEXT, score INTEGER)");
     }},
    {"entries of another shape",
     [](const std::filesystem::path& dir) {
         RawDb raw(dir / "prefs.sqlite3");
         // The table has the right name but lacks the key and kind columns. Its BestScore row must
         // not be carried over, which the test checks by expecting no such key.
         raw.Exec("CREATE TABLE entries(name TEXT, value)");
         raw.Exec("INSERT INTO entries VALUES ('BestScore', 3)");
     }},
};

} // namespace

// The file is moved aside untouched, the store starts with only what could still be read from it
// and works, and one error is logged.
TEST(PreferenceStore, AnUnreadableFileIsSetAsideAndAFreshOneStarted) {
    for (const auto& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        TempDir dir;
        bad.make(dir.path());
        // Read before any store has seen the file, so it can be compared byte for byte with the
        // one set aside.
        const std::string before = ReadFile(dir / "prefs.sqlite3");

        LogCapture log;
        {
            PreferenceStore store(dir.path());
            EXPECT_FALSE(store.HasKey("BestScore"));
            // key1 was written with i = 1, so its letter is 'a' + 1, which is 'b'.
            if (bad.rowsSurvive) EXPECT_EQ(store.GetString("key1"), std::string(200, 'b'));
            else EXPECT_FALSE(store.HasKey("key1"));
            store.SetInt("BestScore", 8);
        }
        // ASSERT, because the lines below index the first error; with an empty list they would
        // read past its end.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("moved aside"), std::string::npos) << log.Errors()[0];

        const auto aside = SetAsideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two
        // whole binary files.
        EXPECT_TRUE(ReadFile(aside[0]) == before) << "the file was changed before it was set aside";
        EXPECT_NE(log.Errors()[0].find(aside[0].filename().string()), std::string::npos);

        // The second opening finds a good file: it reads the 8 and logs nothing new, so the count
        // stays at one.
        PreferenceStore again(dir.path());
        EXPECT_EQ(again.GetInt("BestScore"), 8);
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

// The write-ahead log and the journal of an unreadable file go with it: replayed into the fresh
// file they could bring back pages of the broken one.
TEST(PreferenceStore, SideFilesAreSetAsideWithTheFile) {
    TempDir dir;
    // Text of 4096 equal letters lacks the SQLite signature at its start, so the file is refused
    // as a database.
    WriteFile(dir / "prefs.sqlite3", std::string(4096, 'g'));
    WriteFile(dir / "prefs.sqlite3-wal", "wal bytes");
    WriteFile(dir / "prefs.sqlite3-journal", "journal bytes");
    LogCapture log;
    { PreferenceStore store(dir.path()); }
    const auto aside = SetAsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    // A side file takes the new name of its database plus its old suffix, so the set still belongs
    // together and could be opened as one.
    EXPECT_EQ(ReadFile(aside[0].string() + "-wal"), "wal bytes");
    EXPECT_EQ(ReadFile(aside[0].string() + "-journal"), "journal bytes");
    // Three files were moved, but the player's log gets a single error.
    EXPECT_EQ(log.Errors().size(), 1u);
    // Beside the fresh file and its backup there is no log of the old one, and nothing else left over.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".corrupt-") == std::string::npos) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"prefs.backup.sqlite3", "prefs.sqlite3"}));

    // A second unreadable file the same second gets a name of its own.
    WriteFile(dir / "prefs.sqlite3", std::string(4096, 'h'));
    { PreferenceStore store(dir.path()); }
    // The count includes the file from the first round, so the second one did not overwrite it.
    EXPECT_EQ(SetAsideFiles(dir.path()).size(), 2u);
    EXPECT_EQ(log.Errors().size(), 2u);
}

// A hand-edited row that does not fit its kind is skipped (with a warning), not a reason to set the
// whole file aside.
TEST(PreferenceStore, RowsThatDoNotFitTheirKindAreSkipped) {
    TempStore store;
    store->SetInt("Good", 1);
    store.Close();
    {
        // The block closes this connection before the store opens the file again.
        RawDb raw(store.file());
        // 4294967296 is 2 to the power of 32; cut down to 32 bits it would read as 0, so the store
        // has to check the range and not just convert. The other two rows have the wrong storage
        // class for their kind: text for an int, a blob for a string.
        raw.Exec("INSERT INTO entries VALUES ('TooBig', 'int', 4294967296), ('Word', 'int', 'seven'), "
                 "('Blob', 'string', x'00ff')");
    }
    LogCapture log;
    store.Reopen();
    EXPECT_TRUE(log.Errors().empty());
    // One warning covers all three bad rows, so a badly edited file does not flood the log.
    EXPECT_EQ(log.At(spdlog::level::warn).size(), 1u);
    EXPECT_EQ(store->GetInt("Good"), 1);
    EXPECT_FALSE(store->HasKey("TooBig"));
    EXPECT_FALSE(store->HasKey("Word"));
    EXPECT_FALSE(store->HasKey("Blob"));
    EXPECT_TRUE(SetAsideFiles(store.dir()).empty());
}
