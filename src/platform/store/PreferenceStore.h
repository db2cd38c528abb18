#pragma once
// The saved-data store: typed entries (32-bit int, 32-bit float, string) by key, the way a phone
// platform keeps an app's preferences.
//
// Writes land in memory at once and every read comes from memory. The engine calls
// CommitIfDirty() at the end of every frame, which writes all changes made since the last commit
// as ONE SQLite transaction, so a crash loses at most the last frame and never leaves half a save.
// Flush() commits with a full disk sync; Close() and the destructor commit at exit. A commit that
// fails keeps its changes and is retried on the next call.
//
// The file is <data dir>/prefs.sqlite3 with the single table
//   entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')),
//           value NOT NULL)
// which a person can inspect with the sqlite3 shell. It runs in WAL mode: an ordinary commit is safe
// against the game being killed at any instant; Flush() also makes it safe against power loss.
// A file that cannot be opened or read as such a database (garbage, truncated, another schema) is
// moved aside to prefs.sqlite3.corrupt-<UTC time> (with its -wal/-shm/-journal files), a fresh one
// is started and one error goes to the log.
//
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

class PreferenceStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PreferenceStore {
public:
    static constexpr std::size_t kMaxKeyBytes = 256;
    static constexpr std::size_t kMaxStringBytes = std::size_t{1} << 20;
    static constexpr const char* kFileName = "prefs.sqlite3";

    // Opens (or creates) <dataDir>/prefs.sqlite3, creating dataDir if needed. Throws
    // PreferenceStoreError when the folder or the database cannot be had at all (a corrupt file is
    // not such a case: it is set aside).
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
    bool IsInMemory() const { return path_.empty(); }
    // The database file; empty for an in-memory store.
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
    void MarkDirty(Map::iterator it);
    void CheckWritable() const;

    void Open();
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

    Map entries_;
    std::vector<Map::iterator> dirty_; // entries changed since the last commit (capacity is kept)
    bool deleteAllPending_ = false;
    bool unsynced_ = false;     // a commit since the last full sync
    bool failing_ = false;      // the last commit failed (and was logged)
    bool closed_ = false;
};

} // namespace platform
