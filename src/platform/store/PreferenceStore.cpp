#include "platform/store/PreferenceStore.h"

#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

namespace platform {
namespace {

// The store the game saves to in this engine run (its owner keeps it alive).
struct CurrentStore {
    PreferenceStore* store = nullptr;
};
PreferenceStore*& Installed() { return EngineContext::Current().Get<CurrentStore>().store; }

constexpr const char* kCreateTable =
    "CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), "
    "value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO entries(key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM entries WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM entries";
// A frame's commit waits at most this long for another process holding the file.
constexpr int kBusyTimeoutMs = 100;

// What went wrong while opening: `corrupt` means the file is not a readable preference database
// and is set aside; otherwise the store cannot work at all (permissions, a full disk, ...).
struct OpenFailure {
    bool corrupt = false;
    std::string reason;
};

bool IsCorruptCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

OpenFailure FailureFrom(sqlite3* db, int rc, std::string_view what) {
    std::string reason(what);
    reason += ": ";
    reason += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return OpenFailure{IsCorruptCode(rc), std::move(reason)};
}

void CheckKey(std::string_view key) {
    if (key.empty()) throw PreferenceStoreError("preference key must not be empty");
    if (key.size() > PreferenceStore::kMaxKeyBytes) {
        throw PreferenceStoreError("preference key of " + std::to_string(key.size()) +
                                   " bytes is longer than the " +
                                   std::to_string(PreferenceStore::kMaxKeyBytes) + " allowed (starts with \"" +
                                   std::string(key.substr(0, 32)) + "\")");
    }
}

// "20250131T235959Z"
std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path out = p;
    out += std::string(suffix);
    return out;
}

// SQLite's side files of a database: its write-ahead log, its rollback journal and the log's index.
constexpr const char* kLogFiles[] = {"-wal", "-journal"};
constexpr const char* kKeptSuffix = ".kept";

// A second name (a hard link) for each log file of the database while it is being opened. Removed
// when it goes out of scope, unless SetAside took the file.
class SideFileSnapshot {
public:
    explicit SideFileSnapshot(const std::filesystem::path& db) : db_(db) {
        namespace fs = std::filesystem;
        for (const char* side : kLogFiles) {
            const fs::path file = WithSuffix(db, side);
            const fs::path kept = WithSuffix(file, kKeptSuffix);
            std::error_code ec;
            fs::remove(kept, ec); // left by a run that died while opening
            if (fs::exists(fs::symlink_status(file, ec))) fs::create_hard_link(file, kept, ec);
        }
    }
    SideFileSnapshot(const SideFileSnapshot&) = delete;
    SideFileSnapshot& operator=(const SideFileSnapshot&) = delete;
    ~SideFileSnapshot() {
        for (const char* side : kLogFiles) {
            std::error_code ec;
            std::filesystem::remove(Kept(side), ec);
        }
    }
    std::filesystem::path Kept(std::string_view side) const { return WithSuffix(WithSuffix(db_, side), kKeptSuffix); }

private:
    std::filesystem::path db_;
};

// Moves the database and its side files to <db>.corrupt-<stamp>[-n], keeping SQLite's naming of the
// side files so the set can still be opened together. A log file that SQLite discarded while trying
// to open the database is taken from the snapshot. Returns the new path of the database.
std::filesystem::path SetAside(const std::filesystem::path& db, const SideFileSnapshot& snapshot) {
    namespace fs = std::filesystem;
    const std::string base = db.string() + ".corrupt-" + UtcStamp();
    fs::path aside = base;
    for (int n = 2; fs::exists(fs::symlink_status(aside)); ++n) aside = base + "-" + std::to_string(n);

    auto move = [](const fs::path& from, const fs::path& to) {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) {
            // A stale log left beside a fresh database could be replayed into it: it must go.
            throw PreferenceStoreError("cannot move the unreadable saved data " + from.string() + " aside: " +
                                       ec.message());
        }
    };
    if (fs::exists(fs::symlink_status(db))) move(db, aside);
    for (const char* side : {"-wal", "-journal", "-shm"}) {
        const fs::path file = WithSuffix(db, side);
        const fs::path kept = snapshot.Kept(side);
        const bool hasKept = side != std::string_view("-shm") && fs::exists(fs::symlink_status(kept));
        if (hasKept) {
            move(kept, WithSuffix(aside, side));
            std::error_code ec;
            fs::remove(file, ec); // the same file under its usual name, or one SQLite made since
            if (ec) throw PreferenceStoreError("cannot remove " + file.string() + ": " + ec.message());
        } else if (fs::exists(fs::symlink_status(file))) {
            move(file, WithSuffix(aside, side));
        }
    }
    return aside;
}

const char* KindName(int kind) {
    switch (kind) {
    case 0: return "int";
    case 1: return "float";
    default: return "string";
    }
}

} // namespace

// ---- construction -------------------------------------------------------------------------------

PreferenceStore::PreferenceStore(std::filesystem::path dataDir) {
    if (dataDir.empty()) throw PreferenceStoreError("the data folder must not be empty");
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        throw PreferenceStoreError("cannot create the data folder " + dataDir.string() + ": " + ec.message());
    }
    path_ = dataDir / kFileName;
    Open();
}

PreferenceStore::PreferenceStore(InMemoryTag) {}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(InMemoryTag{}));
}

PreferenceStore::~PreferenceStore() {
    try {
        Close();
    } catch (...) {
        // Close already logged; a destructor must not throw.
    }
    if (auto* c = EngineContext::Current().Find<CurrentStore>(); c && c->store == this) c->store = nullptr;
}

PreferenceStore& PreferenceStore::Current() {
    PreferenceStore* current = Installed();
    if (!current) {
        throw std::logic_error("no preference store is installed: create one and call PreferenceStore::SetCurrent");
    }
    return *current;
}

void PreferenceStore::SetCurrent(PreferenceStore* store) { Installed() = store; }

bool PreferenceStore::HasCurrent() { return Installed() != nullptr; }

std::filesystem::path PreferenceStore::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path p(xdg);
        if (p.is_absolute()) return p / "zintor";
    }
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        throw PreferenceStoreError("no data folder: neither XDG_DATA_HOME nor a home folder is known");
    }
    return home / ".local" / "share" / "zintor";
}

// ---- opening ------------------------------------------------------------------------------------

void PreferenceStore::Open() {
    // Opens the file, checks it and loads every entry; on failure leaves nothing open.
    auto tryOpen = [this]() -> std::optional<OpenFailure> {
        auto fail = [this](OpenFailure f) -> std::optional<OpenFailure> {
            CloseDatabase();
            entries_.clear();
            return f;
        };
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail(FailureFrom(db_, rc, "open"));
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Until the file has proved readable, closing must not write a checkpoint into it (nor
        // delete its write-ahead log).
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        // A truncated or damaged file can have a readable first page: check the whole structure.
        {
            sqlite3_stmt* s = nullptr;
            rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &s, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_step(s);
            // The first problem found is enough to say what is wrong.
            std::string verdict;
            if (rc == SQLITE_ROW) {
                const auto* t = sqlite3_column_text(s, 0);
                std::string_view all = t ? reinterpret_cast<const char*>(t) : "";
                while (!all.empty()) {
                    const std::string_view line = all.substr(0, all.find('\n'));
                    all.remove_prefix(std::min(all.size(), line.size() + 1));
                    if (!line.starts_with("***")) {
                        verdict = line;
                        break;
                    }
                }
            }
            const OpenFailure f = FailureFrom(db_, rc, "check");
            sqlite3_finalize(s);
            if (rc != SQLITE_ROW) return fail(f);
            if (verdict != "ok") return fail(OpenFailure{true, "check: " + verdict});
        }

        // The schema: an empty file gets the table; a file with other tables, or an `entries` of
        // another shape, is not ours.
        {
            sqlite3_stmt* s = nullptr;
            rc = sqlite3_prepare_v2(db_, "SELECT count(*), sum(type = 'table' AND name = 'entries') FROM sqlite_master",
                                    -1, &s, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_step(s);
            const OpenFailure f = FailureFrom(db_, rc, "read the schema");
            const int objects = rc == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
            const int tables = rc == SQLITE_ROW ? sqlite3_column_int(s, 1) : 0;
            sqlite3_finalize(s);
            if (rc != SQLITE_ROW) return fail(f);
            if (objects == 0) {
                rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
                if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
                if (rc != SQLITE_OK) return fail(FailureFrom(db_, rc, "create the table"));
            } else if (tables != 1) {
                return fail(OpenFailure{true, "the file holds no `entries` table"});
            } else {
                rc = sqlite3_prepare_v2(db_, "SELECT name, pk, \"notnull\" FROM pragma_table_info('entries') ORDER BY cid",
                                        -1, &s, nullptr);
                struct Col {
                    const char* name;
                    int pk;
                    int notNull;
                };
                static constexpr Col expected[] = {{"key", 1, 0}, {"kind", 0, 1}, {"value", 0, 1}};
                std::size_t n = 0;
                bool shape = rc == SQLITE_OK;
                while (shape && (rc = sqlite3_step(s)) == SQLITE_ROW) {
                    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                    shape = n < 3 && name && sqlite3_stricmp(name, expected[n].name) == 0 &&
                            sqlite3_column_int(s, 1) == expected[n].pk &&
                            sqlite3_column_int(s, 2) == expected[n].notNull;
                    ++n;
                }
                const OpenFailure f2 = FailureFrom(db_, rc, "read the schema");
                sqlite3_finalize(s);
                if (shape && rc != SQLITE_DONE) return fail(f2);
                if (!shape || n != 3) return fail(OpenFailure{true, "the `entries` table has another shape"});
            }
        }

        // The file is ours: the write-ahead log makes every commit all-or-nothing.
        rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(FailureFrom(db_, rc, "configure"));

        // Load everything; reads come from memory from now on.
        {
            sqlite3_stmt* s = nullptr;
            rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM entries", -1, &s, nullptr);
            std::size_t skipped = 0;
            while (rc == SQLITE_OK || rc == SQLITE_ROW) {
                rc = sqlite3_step(s);
                if (rc != SQLITE_ROW) break;
                const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                const std::string_view key(keyText ? keyText : "", keyText ? sqlite3_column_bytes(s, 0) : 0);
                const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                const std::string_view kind(kindText ? kindText : "");
                const int type = sqlite3_column_type(s, 2);
                Entry e;
                bool ok = !key.empty() && key.size() <= kMaxKeyBytes && sqlite3_column_type(s, 0) == SQLITE_TEXT;
                if (ok && kind == "int") {
                    const sqlite3_int64 v = sqlite3_column_int64(s, 2);
                    ok = type == SQLITE_INTEGER && v >= std::numeric_limits<std::int32_t>::min() &&
                         v <= std::numeric_limits<std::int32_t>::max();
                    e.kind = Kind::Int;
                    e.intValue = static_cast<std::int32_t>(v);
                } else if (ok && kind == "float") {
                    ok = type == SQLITE_FLOAT || type == SQLITE_INTEGER;
                    e.kind = Kind::Float;
                    e.floatValue = static_cast<float>(sqlite3_column_double(s, 2));
                } else if (ok && kind == "string") {
                    ok = type == SQLITE_TEXT;
                    if (ok) {
                        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
                        e.kind = Kind::String;
                        e.stringValue.assign(v ? v : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
                    }
                } else {
                    ok = false;
                }
                if (ok) {
                    entries_.insert_or_assign(std::string(key), std::move(e));
                } else {
                    ++skipped;
                }
            }
            const OpenFailure f = FailureFrom(db_, rc, "read the entries");
            sqlite3_finalize(s);
            if (rc != SQLITE_DONE) return fail(f);
            if (skipped > 0) {
                Log::Warning("saved data {}: ignored {} entries whose key or value does not fit their kind",
                             path_.string(), skipped);
            }
        }

        const std::pair<const char*, sqlite3_stmt**> statements[] = {
            {kUpsert, &upsert_},           {kDelete, &delete_},     {kDeleteAll, &deleteAll_},
            {"BEGIN IMMEDIATE", &begin_}, {"COMMIT", &commit_}, {"ROLLBACK", &rollback_},
        };
        for (const auto& [sql, stmt] : statements) {
            rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK) return fail(FailureFrom(db_, rc, "prepare"));
        }
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return std::nullopt;
    };

    // SQLite's recovery discards a side file it cannot use; keep a second name for each, so that
    // if the database then proves unreadable they can be set aside with it.
    const SideFileSnapshot snapshot(path_);
    std::optional<OpenFailure> failure = tryOpen();
    if (!failure) return;
    if (!failure->corrupt) {
        throw PreferenceStoreError("cannot open the saved data " + path_.string() + " (" + failure->reason + ")");
    }
    const std::filesystem::path aside = SetAside(path_, snapshot);
    std::optional<OpenFailure> again = tryOpen();
    if (again) {
        throw PreferenceStoreError("cannot create fresh saved data at " + path_.string() + " (" + again->reason + ")");
    }
    Log::Error("the saved data {} could not be read ({}); it was moved aside to {} and the game starts with fresh "
               "saved data",
               path_.string(), failure->reason, aside.string());
}

void PreferenceStore::CloseDatabase() {
    for (sqlite3_stmt** s : {&upsert_, &delete_, &deleteAll_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

// ---- reads --------------------------------------------------------------------------------------

const PreferenceStore::Entry* PreferenceStore::Find(std::string_view key) const {
    CheckKey(key);
    const auto it = entries_.find(key);
    if (it == entries_.end() || it->second.kind == Kind::Deleted) return nullptr;
    return &it->second;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const Entry* e = Find(key);
    return e && e->kind == Kind::Int ? e->intValue : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const Entry* e = Find(key);
    return e && e->kind == Kind::Float ? e->floatValue : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Entry* e = Find(key);
    return e && e->kind == Kind::String ? e->stringValue : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

// ---- writes -------------------------------------------------------------------------------------

void PreferenceStore::CheckWritable() const {
    if (closed_) throw PreferenceStoreError("the preference store is closed");
}

PreferenceStore::Entry& PreferenceStore::Prepare(std::string_view key) {
    CheckKey(key);
    CheckWritable();
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.emplace(std::string(key), Entry{}).first;
    MarkDirty(it);
    return it->second;
}

void PreferenceStore::MarkDirty(Map::iterator it) {
    if (it->second.dirty) return;
    it->second.dirty = true;
    dirty_.push_back(it);
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    Entry& e = Prepare(key);
    e.kind = Kind::Int;
    e.intValue = value;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        CheckKey(key);
        throw PreferenceStoreError("cannot save NaN as the preference \"" + std::string(key) + "\"");
    }
    Entry& e = Prepare(key);
    e.kind = Kind::Float;
    e.floatValue = value;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (value.size() > kMaxStringBytes) {
        CheckKey(key);
        throw PreferenceStoreError("the preference \"" + std::string(key) + "\" would hold " +
                                   std::to_string(value.size()) + " bytes, more than the " +
                                   std::to_string(kMaxStringBytes) + " allowed");
    }
    Entry& e = Prepare(key);
    e.kind = Kind::String;
    e.stringValue.assign(value);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    CheckKey(key);
    CheckWritable();
    const auto it = entries_.find(key);
    if (it == entries_.end() || it->second.kind == Kind::Deleted) return;
    it->second.kind = Kind::Deleted;
    it->second.stringValue.clear();
    MarkDirty(it);
}

void PreferenceStore::DeleteAll() {
    CheckWritable();
    dirty_.clear();
    entries_.clear();
    deleteAllPending_ = true;
}

// ---- commits ------------------------------------------------------------------------------------

bool PreferenceStore::CommitIfDirty() { return Commit(false); }

bool PreferenceStore::Flush() { return Commit(true); }

bool PreferenceStore::Commit(bool fullSync) {
    if (!db_) {
        // In memory (or closed, where nothing can be pending): nothing to write.
        for (auto it : dirty_) {
            it->second.dirty = false;
            if (it->second.kind == Kind::Deleted) entries_.erase(it);
        }
        dirty_.clear();
        deleteAllPending_ = false;
        return true;
    }
    if (!IsDirty()) {
        if (fullSync && unsynced_) {
            // Earlier commits sit in the write-ahead log without a sync; a checkpoint syncs the log
            // and then the database.
            const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                Log::Error("could not sync the saved data {}: {}", path_.string(), sqlite3_errmsg(db_));
                return false;
            }
            unsynced_ = false;
        }
        return true;
    }

    if (fullSync) sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);

    auto run = [](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc;
    };
    int rc = run(begin_);
    if (rc == SQLITE_DONE && deleteAllPending_) rc = run(deleteAll_);
    for (std::size_t i = 0; rc == SQLITE_DONE && i < dirty_.size(); ++i) {
        const std::string& key = dirty_[i]->first;
        const Entry& e = dirty_[i]->second;
        sqlite3_stmt* s = e.kind == Kind::Deleted ? delete_ : upsert_;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (e.kind != Kind::Deleted) {
            sqlite3_bind_text(s, 2, KindName(static_cast<int>(e.kind)), -1, SQLITE_STATIC);
            switch (e.kind) {
            case Kind::Int: sqlite3_bind_int(s, 3, e.intValue); break;
            case Kind::Float: sqlite3_bind_double(s, 3, static_cast<double>(e.floatValue)); break;
            default:
                sqlite3_bind_text(s, 3, e.stringValue.data(), static_cast<int>(e.stringValue.size()), SQLITE_STATIC);
                break;
            }
        }
        rc = run(s);
        sqlite3_clear_bindings(s);
    }
    if (rc == SQLITE_DONE) rc = run(commit_);

    if (rc != SQLITE_DONE) {
        if (!failing_) {
            Log::Error("could not save {} changed preferences to {} ({}); keeping them and trying again",
                       dirty_.size() + (deleteAllPending_ ? 1 : 0), path_.string(), sqlite3_errmsg(db_));
        }
        failing_ = true;
        if (!sqlite3_get_autocommit(db_)) run(rollback_);
        if (fullSync) sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        return false;
    }
    if (fullSync) sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);

    for (auto it : dirty_) {
        it->second.dirty = false;
        if (it->second.kind == Kind::Deleted) entries_.erase(it);
    }
    dirty_.clear();
    deleteAllPending_ = false;
    unsynced_ = !fullSync;
    if (failing_) Log::Info("saving preferences to {} works again", path_.string());
    failing_ = false;
    return true;
}

void PreferenceStore::Close() {
    if (closed_) return;
    if (db_) {
        if (!Commit(false)) {
            Log::Error("{} changed preferences could not be saved to {} and are lost",
                       dirty_.size() + (deleteAllPending_ ? 1 : 0), path_.string());
        }
        CloseDatabase();
    }
    closed_ = true;
}

} // namespace platform
