#include "platform/store/PreferenceStore.h"

#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"
#include "platform/store/detail/StoreLock.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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
// Damaged files replaced in one run before the store gives up on the disk and stops saving.
constexpr int kMaxRecoveries = 3;

bool IsCorruptCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Failures that say the file cannot be reached or written now, not that it is damaged.
bool IsOutOfReach(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_AUTH:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL:
        return true;
    default:
        return false;
    }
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
    path_ = dataDir / kFileName;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        StopSaving("cannot create the data folder " + dataDir.string() + ": " + ec.message());
        return;
    }
    lock_ = TakeStoreLock(dataDir);
    if (lock_->state() == StoreLock::State::TakenByOther) {
        StopSaving("another copy of the game is using the data folder " + dataDir.string() +
                       "; this copy plays on without saving progress",
                   true);
        return;
    }
    if (lock_->state() == StoreLock::State::Unavailable) {
        StopSaving(lock_->reason());
        return;
    }
    Open();
}

PreferenceStore::PreferenceStore(InMemoryTag) : inMemory_(true) {}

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

namespace {
// A column that should hold text: text, or (when reading what is left of a damaged file, where one
// flipped bit turns a text into a blob of the same bytes) a blob of UTF-8 without NULs.
bool IsText(sqlite3_stmt* s, int c, bool lenient) {
    const int type = sqlite3_column_type(s, c);
    if (type == SQLITE_TEXT) return true;
    if (!lenient || type != SQLITE_BLOB) return false;
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
    const int n = sqlite3_column_bytes(s, c);
    for (int i = 0; i < n;) {
        const unsigned char b = p[i];
        const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
        if (b == 0 || len == 0 || i + len > n) return false;
        for (int k = 1; k < len; ++k)
            if ((p[i + k] & 0xc0) != 0x80) return false;
        i += len;
    }
    return true;
}
} // namespace

bool PreferenceStore::ParseRow(sqlite3_stmt* s, int c, std::string& key, Entry& e, bool lenient) {
    if (!IsText(s, c, lenient) || !IsText(s, c + 1, lenient)) return false;
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    const auto keyBytes = static_cast<std::size_t>(sqlite3_column_bytes(s, c));
    if (!keyText || keyBytes == 0 || keyBytes > kMaxKeyBytes) return false;
    const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(s, c + 1));
    const std::string_view kind(kindText ? kindText : "");
    const int type = sqlite3_column_type(s, c + 2);
    if (kind == "int") {
        const sqlite3_int64 v = sqlite3_column_int64(s, c + 2);
        if (type != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            return false;
        e.kind = Kind::Int;
        e.intValue = static_cast<std::int32_t>(v);
    } else if (kind == "float") {
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
        e.kind = Kind::Float;
        e.floatValue = static_cast<float>(sqlite3_column_double(s, c + 2));
        if (std::isnan(e.floatValue)) return false;
    } else if (kind == "string") {
        if (!IsText(s, c + 2, lenient)) return false;
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, c + 2));
        const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(s, c + 2));
        if (bytes > kMaxStringBytes) return false;
        e.kind = Kind::String;
        e.stringValue.assign(v ? v : "", bytes);
    } else {
        return false;
    }
    key.assign(keyText, keyBytes);
    return true;
}

// Reads the table by rowid, forwards and then backwards, straight from the table's own pages (no
// index): a scan that meets a page it cannot read starts again further on, each time a longer
// stride away, so a damaged page costs only the rows on it.
PreferenceStore::Map PreferenceStore::ReadWhatCanBeRead(const std::filesystem::path& file, std::size_t& skipped) {
    skipped = 0;
    Map out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A folder that cannot be written has no room for the index of the write-ahead log:
        // read the file as it stands (a game that ended normally left everything in it).
        sqlite3_close(db);
        db = nullptr;
        std::string uri = "file:";
        for (const unsigned char c : file.string()) {
            if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') uri += static_cast<char>(c);
            else uri += fmt::format("%{:02X}", c);
        }
        uri += "?immutable=1";
        sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    if (!db || sqlite3_errcode(db) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // A schema entry that points at a lost page (the key index of a truncated file, say) must not
    // stop the table from being read; the connection is read-only, so nothing is written.
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);

    struct Row {
        std::string key;
        Entry entry;
        bool ok = false;
    };
    // By rowid and key: a damaged rowid can repeat another row's.
    std::map<std::pair<sqlite3_int64, std::string>, Row> rows;
    constexpr sqlite3_int64 kLowest = std::numeric_limits<sqlite3_int64>::min();
    constexpr sqlite3_int64 kHighest = std::numeric_limits<sqlite3_int64>::max();
    // Rows past `from` (not counting it) in one direction until the scan ends or fails; the last
    // rowid reached, and whether the scan ended cleanly.
    auto scan = [&](bool forward, sqlite3_int64 from, sqlite3_int64& last) -> bool {
        sqlite3_stmt* s = nullptr;
        const char* sql = forward ? "SELECT rowid, key, kind, value FROM entries WHERE rowid > ?1 ORDER BY rowid"
                                  : "SELECT rowid, key, kind, value FROM entries WHERE rowid < ?1 ORDER BY rowid DESC";
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return false;
        }
        sqlite3_bind_int64(s, 1, from);
        last = from;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            last = sqlite3_column_int64(s, 0);
            Row r;
            r.ok = ParseRow(s, 1, r.key, r.entry, true);
            const auto* k = static_cast<const char*>(sqlite3_column_blob(s, 1));
            rows.try_emplace({last, std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)))},
                             std::move(r));
        }
        sqlite3_finalize(s);
        return rc == SQLITE_DONE;
    };
    for (const bool forward : {true, false}) {
        sqlite3_int64 from = forward ? kLowest : kHighest;
        sqlite3_int64 stride = 1;
        for (int attempts = 0; attempts < 4096; ++attempts) {
            sqlite3_int64 last = from;
            if (scan(forward, from, last)) break;
            if (last != from) stride = 1; // got somewhere: skip just past the failure first
            // Skip ahead of the unreadable rows; the rowids of one table are dense in practice.
            if (forward ? last > kHighest - stride : last < kLowest + stride) break;
            from = forward ? last + stride : last - stride;
            if (stride < (sqlite3_int64{1} << 40)) stride *= 2;
        }
    }

    // Of two rows with one key (a damaged key can repeat another, a damaged index let a second row
    // in), the one the key index leads to; failing that, the later one, the later save.
    std::map<std::string, std::pair<sqlite3_int64, Entry>> chosen;
    sqlite3_stmt* byIndex = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM entries INDEXED BY sqlite_autoindex_entries_1 WHERE key = ?1", -1,
                       &byIndex, nullptr);
    for (auto& [id, r] : rows) {
        if (!r.ok) {
            ++skipped;
            continue;
        }
        auto [it, fresh] = chosen.try_emplace(r.key, id.first, r.entry);
        if (fresh) continue;
        sqlite3_int64 indexed = kLowest;
        if (byIndex) {
            sqlite3_reset(byIndex);
            sqlite3_bind_text(byIndex, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_STATIC);
            if (sqlite3_step(byIndex) == SQLITE_ROW) indexed = sqlite3_column_int64(byIndex, 0);
        }
        const bool keepOld = indexed == it->second.first;
        if (!keepOld && (indexed == id.first || id.first > it->second.first)) it->second = {id.first, r.entry};
    }
    sqlite3_finalize(byIndex);
    sqlite3_close(db);
    for (auto& [key, v] : chosen) out.emplace(key, std::move(v.second));
    return out;
}

bool PreferenceStore::OpenFile(std::string& reason, bool& corrupt) {
    corrupt = false;
    auto fail = [&](sqlite3* db, int rc, std::string_view what) {
        reason = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // Anything else SQLite refuses in a file it could open (an unknown schema format, say)
        // is damage too.
        corrupt = IsCorruptCode(rc) || (db && !IsOutOfReach(rc));
        CloseDatabase();
        entries_.clear();
        return false;
    };
    auto failWith = [&](bool isCorrupt, std::string why) {
        reason = std::move(why);
        corrupt = isCorrupt;
        CloseDatabase();
        entries_.clear();
        return false;
    };

    // Only a plain file (or nothing) can be the saved data: a directory or a link that leads
    // nowhere is out of reach, not damage to be cleared away.
    {
        std::error_code ec;
        const auto st = std::filesystem::status(path_, ec);
        std::error_code linkEc;
        const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path_, linkEc));
        if (exists && st.type() != std::filesystem::file_type::regular) {
            const char* what = st.type() == std::filesystem::file_type::directory ? "a directory"
                               : st.type() == std::filesystem::file_type::not_found ? "a link to nothing"
                               : ec ? "a link that cannot be followed" : "not a plain file";
            return failWith(false, path_.string() + " is " + what);
        }
        if (exists && access(path_.c_str(), R_OK | W_OK) != 0) {
            return failWith(false, path_.string() + " cannot be " +
                                       (access(path_.c_str(), R_OK) != 0 ? "read" : "written"));
        }
    }

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(db_, rc, "open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file has proved readable, closing must not write a checkpoint into it (nor
    // delete its write-ahead log).
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // A truncated or damaged file can have a readable first page: check the whole structure, the
    // indexes' agreement with the table included.
    {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(8)", -1, &s, nullptr);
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
        if (rc != SQLITE_ROW) {
            const int code = rc;
            sqlite3_finalize(s);
            return fail(db_, code, "check");
        }
        sqlite3_finalize(s);
        if (verdict != "ok") return failWith(true, "check: " + verdict);
    }
    // SQLite keeps its pages whole: a file that is not a whole number of them lost its end.
    {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path_, ec);
        sqlite3_stmt* s = nullptr;
        sqlite3_int64 pageSize = 0;
        if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            pageSize = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        if (!ec && pageSize > 0 && size % static_cast<std::uintmax_t>(pageSize) != 0)
            return failWith(true, "the file is " + std::to_string(size) + " bytes, not a whole number of " +
                                      std::to_string(pageSize) + "-byte pages");
    }
    // The file can be written (checked above), yet SQLite will only read it: its header is damaged.
    if (sqlite3_db_readonly(db_, "main") == 1) return failWith(true, "SQLite opens the file read-only");

    // The schema: an empty file gets the table; a file with other tables, or an `entries` of
    // another shape, is not ours.
    {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db_, "SELECT count(*), sum(type = 'table' AND name = 'entries') FROM sqlite_master",
                                -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        const int objects = rc == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
        const int tables = rc == SQLITE_ROW ? sqlite3_column_int(s, 1) : 0;
        sqlite3_finalize(s);
        if (rc != SQLITE_ROW) return fail(db_, rc, "read the schema");
        if (objects == 0) {
            rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(db_, rc, "create the table");
        } else if (tables != 1) {
            return failWith(true, "the file holds no `entries` table");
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
                        sqlite3_column_int(s, 1) == expected[n].pk && sqlite3_column_int(s, 2) == expected[n].notNull;
                ++n;
            }
            sqlite3_finalize(s);
            if (shape && rc != SQLITE_DONE) return fail(db_, rc, "read the schema");
            if (!shape || n != 3) return failWith(true, "the `entries` table has another shape");
            // The same columns, and exactly the table this store makes: a damaged byte in its
            // definition (a kind name in the CHECK, say) would refuse every later save.
            rc = sqlite3_prepare_v2(db_, "SELECT count(*), sum(type = 'table' AND sql = ?1), "
                                         "sum(type = 'index' AND name = 'sqlite_autoindex_entries_1') FROM sqlite_master",
                                    -1, &s, nullptr);
            if (rc == SQLITE_OK) sqlite3_bind_text(s, 1, kCreateTable, -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) rc = sqlite3_step(s);
            const bool ours = rc == SQLITE_ROW && sqlite3_column_int(s, 0) == 2 && sqlite3_column_int(s, 1) == 1 &&
                              sqlite3_column_int(s, 2) == 1;
            sqlite3_finalize(s);
            if (rc != SQLITE_ROW) return fail(db_, rc, "read the schema");
            if (!ours) return failWith(true, "the `entries` table is not defined the way the game defines it");
        }
    }

    // The file is ours: the write-ahead log makes every commit all-or-nothing.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(db_, rc, "configure");

    // Load everything; reads come from memory from now on.
    {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM entries", -1, &s, nullptr);
        std::size_t skipped = 0;
        std::string key;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(s);
            if (rc != SQLITE_ROW) break;
            Entry e;
            if (ParseRow(s, 0, key, e, false)) entries_.insert_or_assign(key, std::move(e));
            else ++skipped;
        }
        const int code = rc;
        if (code != SQLITE_DONE) {
            reason = std::string("read the entries: ") + sqlite3_errmsg(db_);
            sqlite3_finalize(s);
            return failWith(!IsOutOfReach(code), reason);
        }
        sqlite3_finalize(s);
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
        if (rc != SQLITE_OK) return fail(db_, rc, "prepare");
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return true;
}

void PreferenceStore::Open() {
    // SQLite's recovery discards a side file it cannot use; keep a second name for each, so that
    // if the database then proves unreadable they can be set aside with it.
    const SideFileSnapshot snapshot(path_);
    std::string reason;
    bool corrupt = false;
    if (OpenFile(reason, corrupt)) return;
    if (!corrupt) {
        StopSaving(reason);
        return;
    }
    std::filesystem::path aside;
    try {
        aside = SetAside(path_, snapshot);
    } catch (const PreferenceStoreError& e) {
        StopSaving(std::string(e.what()) + " (" + reason + ")");
        return;
    }
    RecoverFrom(aside, reason);
}

void PreferenceStore::Recover(const std::string& reason) {
    // The damaged file goes aside as it is: no checkpoint on the way out, its log goes with it.
    if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    CloseDatabase();
    std::filesystem::path aside;
    try {
        const SideFileSnapshot snapshot(path_);
        aside = SetAside(path_, snapshot);
    } catch (const PreferenceStoreError& e) {
        StopSaving(std::string(e.what()) + " (" + reason + ")");
        return;
    }
    RecoverFrom(aside, reason);
}

void PreferenceStore::RecoverFrom(const std::filesystem::path& aside, const std::string& reason) {
    ++recoveries_;
    std::size_t skipped = 0;
    Map salvaged = ReadWhatCanBeRead(aside, skipped);
    const std::size_t recovered = salvaged.size();
    if (!clearedSinceOpen_) {
        // What the game holds (tombstones of its deletions too) wins over the old file.
        for (auto& [key, e] : salvaged) entries_.try_emplace(key, std::move(e));
    }

    // Everything live goes into the fresh file in one commit.
    Map held = std::move(entries_);
    entries_.clear();
    dirty_.clear();
    deleteAllPending_ = false;
    std::string freshReason;
    bool corrupt = false;
    const bool opened = OpenFile(freshReason, corrupt);
    entries_ = std::move(held);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.kind == Kind::Deleted) {
            it = entries_.erase(it);
            continue;
        }
        it->second.dirty = false;
        MarkDirty(it);
        ++it;
    }
    if (!opened) {
        StopSaving("the damaged saved data was moved aside to " + aside.string() +
                   ", but no fresh file can be made (" + freshReason + ")");
        return;
    }
    Log::Error("the saved data {} is damaged ({}); it was moved aside to {} and the game goes on with fresh saved "
               "data: {} entries were recovered from it{}; what the game holds goes on top",
               path_.string(), reason, aside.string(), recovered,
               skipped ? fmt::format(", {} could not be read", skipped) : std::string());
    failing_ = false;
    Commit(true);
}

void PreferenceStore::StopSaving(const std::string& why, bool warnOnly) {
    CloseDatabase();
    inMemory_ = true;
    // Play with what the player has, when it can be read.
    if (!path_.empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path_, ec) && access(path_.c_str(), R_OK) == 0) {
            std::size_t skipped = 0;
            for (auto& [key, e] : ReadWhatCanBeRead(path_, skipped)) entries_.try_emplace(key, std::move(e));
        }
    }
    if (warnOnly) Log::Warning("{}", why);
    else Log::Error("the saved data {} cannot be written ({}); the game plays on, but progress will not be saved "
                    "this time", path_.string(), why);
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
    if (it == entries_.end()) it = Insert(key);
    MarkDirty(it);
    return it->second;
}

std::size_t PreferenceStore::SpareOf(std::string_view key) const {
    std::size_t i = 0;
    while (i < spareNodes_.size() && spareNodes_[i].key() != key) ++i;
    return i;
}

PreferenceStore::Map::iterator PreferenceStore::Insert(std::string_view key) {
    const std::size_t i = SpareOf(key);
    if (i == spareNodes_.size()) return entries_.emplace(std::string(key), Entry{}).first;
    Map::node_type node = std::move(spareNodes_[i]);
    spareNodes_[i] = std::move(spareNodes_.back());
    spareNodes_.pop_back();
    return entries_.insert(std::move(node)).position;
}

void PreferenceStore::ReserveKey(std::string_view key) {
    CheckKey(key);
    if (entries_.find(key) == entries_.end() && SpareOf(key) == spareNodes_.size()) {
        Map scratch;
        scratch.emplace(std::string(key), Entry{});
        spareNodes_.push_back(scratch.extract(scratch.begin()));
    }
    // Every entry there is and every one made room for may change before the next commit (room
    // grows by doubling, as keys are made room for one at a time).
    const std::size_t need = entries_.size() + spareNodes_.size();
    if (dirty_.capacity() < need) dirty_.reserve(std::max(need, 2 * dirty_.capacity()));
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
    clearedSinceOpen_ = true;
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
        const int primary = rc & 0xff;
        // The game's own statements never break the table's constraints: if one does, the file
        // is damaged as surely as when SQLite says so.
        if (IsCorruptCode(rc) || primary == SQLITE_READONLY || primary == SQLITE_CONSTRAINT) {
            // The file went bad under the game: replace it now, keeping all the game holds.
            const std::string reason = std::string("a save failed: ") + sqlite3_errmsg(db_);
            if (!sqlite3_get_autocommit(db_)) run(rollback_);
            if (recoveries_ >= kMaxRecoveries) {
                StopSaving("the fresh saved data went bad again (" + reason + ")");
                return Commit(fullSync);
            }
            Recover(reason);
            return !IsDirty();
        }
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

    // Deleted entries stay as tombstones: should the file go bad later, they tell the recovery
    // that these keys are gone.
    for (auto it : dirty_) it->second.dirty = false;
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
    lock_.reset(); // another copy may write the folder now
    closed_ = true;
}

} // namespace platform
