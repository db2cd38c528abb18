#pragma once
// The saved-data store: typed entries (32-bit int, 32-bit float, string) by key, the way a phone
// platform keeps an app's preferences.
//
// Writes land in memory at once and every read comes from memory. The engine calls
// CommitIfDirty() at the end of every frame, which writes all changes made since the last commit
// as ONE SQLite transaction, so a crash loses at most the last frame and never leaves half a save.
// Flush() commits with a full disk sync; Close() and the destructor commit at exit. A commit that
// fails for a passing reason (the file busy, a full disk) keeps its changes and is retried on the
// next call.
//
// The file is <data dir>/prefs.sqlite3 with the single table
//   entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')),
//           value NOT NULL)
// which a person can inspect with the sqlite3 shell. It runs in WAL mode: an ordinary commit is safe
// against the game being killed at any instant; Flush() also makes it safe against power loss.
//
// Damaged saved data. A file that cannot be opened or read as such a database (garbage, truncated,
// another schema, failing PRAGMA integrity_check, a header SQLite will only read), and a file on
// which a commit fails as corrupt, not-a-database or read-only, is moved aside to
// prefs.sqlite3.corrupt-<UTC time> (with its -wal/-shm/-journal files) and a fresh file is started.
// Every entry that can still be read from the damaged file (row by row, skipping what cannot be read
// or does not fit its kind; of two rows with one key the later is kept) goes into the fresh file,
// and everything the game holds (all it read and wrote since the store opened) is written over
// them in the same commit: only what the disk really destroyed is lost. One error goes to the log.
//
// Recovery cannot be interrupted into loss: the damaged set is first given a second name
// (prefs.sqlite3.corrupt-<UTC time>, a hard link where the file system has them) and a note
// (prefs.sqlite3.recovery) names it; the entries are written into prefs.sqlite3.recovering, which is
// synced with its folder and only then renamed over prefs.sqlite3 (the rename is the commit point).
// A start that finds the note finishes the recovery from the set it names. When the fresh file
// cannot be written (a full disk), the damaged file stays where it was and the game plays on in
// memory with what could be read.
//
// A second copy. Every commit that changes progress is applied to prefs.backup.sqlite3 as well, and
// both files hold a checksum over their entries (the one row of a second table,
// checksum(entries TEXT NOT NULL): 16 hexadecimal digits). A file whose entries do not match its checksum is damaged: its entries come from the
// copy that does match. A file without a checksum (made before there was one) is taken as it is
// when there is no checksummed backup beside it. The backup is brought up to date at every start.
//
// Reading a damaged file, the store reads the table's rows and the key index apart: a row whose key
// the index names otherwise is carried under the index's key too (and the checksum decides between
// them when there is one). When the first page (header and schema) cannot be read, the store puts
// the first page it would write itself in front of the other pages and reads them through it.
//
// Saved data that cannot be written at all (the folder or the file cannot be written or created, a
// directory or a broken link where the file should be) leaves a store that keeps everything in
// memory: the game plays on, reading what could be read, and one error says that progress will
// not be saved this time. The same happens, with a warning, when another copy of the game holds
// the folder's writer lock (see StoreLock).
// Bounds (violations throw PreferenceStoreError and change nothing):
//   - keys: 1 to kMaxKeyBytes (256) bytes, for every operation that takes a key;
//   - string values: at most kMaxStringBytes (1 MiB) bytes;
//   - floats: NaN is refused (SQLite cannot store it; it would break every later save). Positive and
//     negative infinity are stored and read back as they are.
//
// One entry has one type: Set* of another type replaces the entry, and Get* of another type than the
// stored one returns the default.
//
// Steady state: setting an existing key to an int or float allocates nothing.
// Single-threaded, like the rest of the engine.
//
// What a back end provides: the entries live in SQLite everywhere; a build supplies the data
// folder's writer lock (TakeStoreLock: StoreLock.cpp's file lock, WebStoreLock.cpp's browser lock)
// and, where the file system is not lasting (the page), a sync after each commit (IdbfsSync).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class StoreLock;

class PreferenceStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PreferenceStore {
public:
    static constexpr std::size_t kMaxKeyBytes = 256;
    static constexpr std::size_t kMaxStringBytes = std::size_t{1} << 20;
    static constexpr const char* kFileName = "prefs.sqlite3";
    static constexpr const char* kBackupFileName = "prefs.backup.sqlite3";

    // Opens (or creates) <dataDir>/prefs.sqlite3, creating dataDir if needed, as the folder's one
    // writer. Throws PreferenceStoreError only for an empty path: saved data that is damaged is set
    // aside, saved data that cannot be written leaves a store that does not save (IsSaving()).
    explicit PreferenceStore(std::filesystem::path dataDir);
    // A store that lives only in memory: commits succeed and write nothing. For tests.
    static std::unique_ptr<PreferenceStore> InMemory();

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    // Commits what is pending and closes the file; uninstalls itself if it is Current().
    ~PreferenceStore();

    // The store the game reaches statically. Throws std::logic_error when none is installed.
    static PreferenceStore& Current();
    // Installs the store Current() returns (nullptr uninstalls). The caller keeps ownership.
    static void SetCurrent(PreferenceStore* store);
    static bool HasCurrent();

    // $XDG_DATA_HOME/zintor when XDG_DATA_HOME is set to an absolute path, else
    // ~/.local/share/zintor. Throws PreferenceStoreError when there is no home folder either.
    static std::filesystem::path DefaultDataDir();

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Makes room for a key that may be written later, so that writing it the first time allocates
    // nothing. Changes nothing that is read, written or saved.
    void ReserveKey(std::string_view key);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Commits pending changes, if any, as one transaction. Returns true when nothing is left pending.
    // On failure the changes stay pending (one error is logged per run of failures).
    bool CommitIfDirty();
    // Commits pending changes with a full sync and makes every earlier commit durable too.
    // Returns true on success; on failure the changes stay pending.
    bool Flush();
    // Commits and closes the file. Afterwards reads still answer from memory, writes throw
    // PreferenceStoreError. Calling it again does nothing.
    void Close();

    bool IsDirty() const { return deleteAllPending_ || !dirty_.empty(); }
    // True while commits also reach the backup.
    bool IsBackingUp() const { return backup_.db != nullptr; }
    // True when commits write nothing: a store made by InMemory(), or saved data that cannot be
    // written or belongs to another copy of the game.
    bool IsInMemory() const { return inMemory_; }
    // True while commits reach the file.
    bool IsSaving() const { return main_.db != nullptr; }
    // The database file; empty for a store made by InMemory().
    const std::filesystem::path& DatabasePath() const { return path_; }

private:
    enum class Kind : std::uint8_t { Int, Float, String, Deleted };
    struct Entry {
        Kind kind = Kind::Deleted;
        bool dirty = false;
        std::int32_t intValue = 0;
        float floatValue = 0.0f;
        std::string stringValue;
        std::uint64_t savedHash = 0; // this entry's share of the file's checksum (0: not in the file)
        std::uint64_t pendingHash = 0; // its share once the pending commit is written
    };
    using Map = std::map<std::string, Entry, std::less<>>;

    // One open database with the statements a commit runs on it, prepared once.
    struct Connection {
        sqlite3* db = nullptr;
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* remove = nullptr;
        sqlite3_stmt* removeAll = nullptr;
        sqlite3_stmt* begin = nullptr;
        sqlite3_stmt* commit = nullptr;
        sqlite3_stmt* rollback = nullptr;
        sqlite3_stmt* setChecksum = nullptr;
    };
    // What a file's checksum entry says about the entries read with it.
    struct Verdict {
        bool hasChecksum = false;
        bool matches = false;
        std::uint64_t sum = 0; // of the entries read
    };
    // What could be read from a damaged file.
    struct Salvage {
        Map entries;
        std::size_t rows = 0; // the rows they came from (a row can be carried under two keys)
        std::size_t skipped = 0;
        bool verified = false; // its checksum is there and matches (perhaps once a doubtful key was dropped)
        bool hasChecksum = false;
    };

    struct InMemoryTag {};
    explicit PreferenceStore(InMemoryTag);

    const Entry* Find(std::string_view key) const;
    Entry& Prepare(std::string_view key);
    // A new entry for the key: the node ReserveKey made for it when there is one.
    Map::iterator Insert(std::string_view key);
    // The place in spareNodes_ of the node made for the key; spareNodes_.size() when there is none.
    std::size_t SpareOf(std::string_view key) const;
    void MarkDirty(Map::iterator it);
    void CheckWritable() const;

    void Open();
    // Opens `file` on `c`, checks it and loads every entry into `out`, with what its checksum says.
    // On failure nothing is left open; `corrupt` says whether the file is damaged (rather than out
    // of reach).
    static bool OpenDatabase(Connection& c, const std::filesystem::path& file, Map& out, Verdict& verdict, std::string& reason,
                             bool& corrupt);
    static void CloseConnection(Connection& c);
    // Damaged saved data: gives the damaged set a second name (unless `aside` already names it),
    // makes a fresh file of what could be read, the backup and everything the game holds, and
    // swaps it in. `resumed`: finishing a repair a note names, whose set-aside copy stays.
    void Recover(const std::string& reason, std::filesystem::path aside = {}, bool resumed = false);
    // Saved data out of reach: keeps playing in memory, with entries read from the file when it can
    // be read. `why` is logged once, as an error (or a warning when `warnOnly`).
    void StopSaving(const std::string& why, bool warnOnly = false);
    // Every entry that can be read from the database `file` (opened read-only), row by row.
    static Salvage ReadWhatCanBeRead(const std::filesystem::path& file);
    static bool ParseRow(sqlite3_stmt* s, int firstColumn, std::string& key, Entry& e, bool lenient);
    static bool ParseValue(sqlite3_stmt* s, int kindColumn, Entry& e, bool lenient);
    static std::uint64_t HashOf(std::string_view key, const Entry& e);
    static std::uint64_t SumOf(const Map& entries);
    // Writes the pending changes and the checksum `sum` into one database as one transaction.
    int WriteBatch(Connection& c, bool fullSync, std::uint64_t sum);
    // Rewrites the backup from what the game holds; false (with a warning) when it cannot.
    bool RefreshBackup();
    void DropBackup(const std::string& why);
    bool Commit(bool fullSync);
    void CloseDatabase();

    std::filesystem::path path_;
    std::filesystem::path backupPath_;
    Connection main_;
    Connection backup_;

    std::unique_ptr<StoreLock> lock_;
    Map entries_; // deleted entries stay as tombstones (Kind::Deleted)
    std::vector<Map::iterator> dirty_; // entries changed since the last commit (capacity is kept)
    std::vector<Map::node_type> spareNodes_; // ReserveKey's entries, not yet written
    std::uint64_t sum_ = 0; // the checksum of what the file holds
    char sumText_[17] = {};
    std::string lastError_; // SQLite's word on the last batch that failed     // the checksum entry's text, written in place at each commit
    bool deleteAllPending_ = false;
    bool checksumPending_ = false; // the file lacks its checksum entry: the next commit writes it
    bool unsynced_ = false; // a commit since the last full sync
    bool failing_ = false; // the last commit failed (and was logged)
    bool closed_ = false;
    bool inMemory_ = false; // commits write nothing
    bool clearedSinceOpen_ = false; // DeleteAll() was called: nothing of the file's past counts
    int recoveries_ = 0; // damaged files replaced in this run
};

} // namespace platform
