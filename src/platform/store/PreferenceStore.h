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
    // True when commits write nothing: a store made by InMemory(), or saved data that cannot be
    // written or belongs to another copy of the game.
    bool IsInMemory() const { return inMemory_; }
    // True while commits reach the file.
    bool IsSaving() const { return db_ != nullptr; }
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
    };
    using Map = std::map<std::string, Entry, std::less<>>;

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
    // Opens path_, checks it and loads every entry into entries_. On failure nothing is left open;
    // `corrupt` says whether the file is damaged (rather than out of reach).
    bool OpenFile(std::string& reason, bool& corrupt);
    // Damaged saved data: sets the file aside, starts a fresh one holding what could be read from
    // the old one with everything the game holds on top, and commits it.
    void Recover(const std::string& reason);
    void RecoverFrom(const std::filesystem::path& aside, const std::string& reason);
    // Saved data out of reach: keeps playing in memory, with entries read from the file when it can
    // be read. `why` is logged once, as an error (or a warning when `warnOnly`).
    void StopSaving(const std::string& why, bool warnOnly = false);
    // Every entry that can be read from the database `file` (opened read-only), row by row.
    static Map ReadWhatCanBeRead(const std::filesystem::path& file, std::size_t& skipped);
    static bool ParseRow(sqlite3_stmt* s, int firstColumn, std::string& key, Entry& e, bool lenient);
    bool Commit(bool fullSync);
    void CloseDatabase();

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    std::unique_ptr<StoreLock> lock_;
    Map entries_;               // deleted entries stay as tombstones (Kind::Deleted)
    std::vector<Map::iterator> dirty_; // entries changed since the last commit (capacity is kept)
    std::vector<Map::node_type> spareNodes_; // ReserveKey's entries, not yet written
    bool deleteAllPending_ = false;
    bool unsynced_ = false;     // a commit since the last full sync
    bool failing_ = false;      // the last commit failed (and was logged)
    bool closed_ = false;
    bool inMemory_ = false;     // commits write nothing
    bool clearedSinceOpen_ = false; // DeleteAll() was called: nothing of the file's past counts
    int recoveries_ = 0;        // damaged files replaced in this run
};

} // namespace platform
