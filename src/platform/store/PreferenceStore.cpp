#include "platform/store/PreferenceStore.h"

#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"
#include "platform/store/detail/SqliteMemory.h"
#include "platform/store/detail/StoreLock.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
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
// The checksum over the entries, one row, beside them.
constexpr const char* kCreateChecksum = "CREATE TABLE checksum(entries TEXT NOT NULL)";
constexpr const char* kSetChecksum = "INSERT OR REPLACE INTO checksum(rowid, entries) VALUES (1, ?1)";
constexpr const char* kUpsert = "INSERT INTO entries(key, kind, value) VALUES (?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM entries WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM entries";
// The longest path SQLite's file system layer opens, in bytes (its unix layer's MAX_PATHNAME).
constexpr std::size_t kMaxSqlitePath = 512;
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
    case SQLITE_PROTOCOL: return true;
    default: return false;
    }
}

void CheckKey(std::string_view key) {
    if (key.empty()) throw PreferenceStoreError("preference key must not be empty");
    if (key.size() > PreferenceStore::kMaxKeyBytes) {
        throw PreferenceStoreError("preference key of " + std::to_string(key.size()) + " bytes is longer than the " +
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

// Reads a whole file; false when it cannot.
bool ReadBytes(const std::filesystem::path& file, std::string& out) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

// Writes a whole file and syncs it; false when it cannot (the file may be left partly written).
bool WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// Makes what was written to a file (or the entries of a folder) durable.
bool SyncPath(const std::filesystem::path& p, bool folder) {
    const int fd = ::open(p.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
    ::close(fd);
    return ok;
}

// A second name for a file: a hard link, or a synced copy where the file system has no links.
void SecondName(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::create_hard_link(from, to, ec);
    if (!ec) return;
    std::string bytes;
    if (!ReadBytes(from, bytes) || !WriteBytes(to, bytes)) {
        std::filesystem::remove(to, ec);
        throw PreferenceStoreError("cannot keep a copy of the damaged saved data " + from.string() + " as " + to.string() + ": " +
                                   std::strerror(errno));
    }
}

// Gives the database and its side files a second name, <db>.corrupt-<stamp>[-n], keeping SQLite's
// naming of the side files so the set can still be opened together. A log file that SQLite
// discarded while trying to open the database is taken from the snapshot. The files stay under
// their own names until a fresh file replaces them. Returns the new path of the database.
std::filesystem::path SetAside(const std::filesystem::path& db, const SideFileSnapshot& snapshot) {
    namespace fs = std::filesystem;
    const std::string base = db.string() + ".corrupt-" + UtcStamp();
    fs::path aside = base;
    for (int n = 2; fs::exists(fs::symlink_status(aside)); ++n) aside = base + "-" + std::to_string(n);

    if (fs::exists(fs::symlink_status(db))) SecondName(db, aside);
    for (const char* side : kLogFiles) {
        const fs::path file = WithSuffix(db, side);
        const fs::path kept = snapshot.Kept(side);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(kept))) {
            fs::rename(kept, WithSuffix(aside, side), ec);
            if (ec) SecondName(kept, WithSuffix(aside, side));
        } else if (fs::exists(fs::symlink_status(file))) {
            SecondName(file, WithSuffix(aside, side));
        }
    }
    SyncPath(db.parent_path(), true);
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
    backupPath_ = dataDir / kBackupFileName;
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

bool PreferenceStore::ParseValue(sqlite3_stmt* s, int c, Entry& e, bool lenient) {
    const int type = sqlite3_column_type(s, c + 1);
    const auto* kindText = IsText(s, c, lenient) ? reinterpret_cast<const char*>(sqlite3_column_text(s, c)) : nullptr;
    std::string_view kind(kindText ? kindText : "");
    if (lenient && kind != "int" && kind != "float" && kind != "string") {
        // A damaged kind name: the value's own storage says which kind it was (the store writes
        // ints as integers, floats as reals and strings as text).
        kind = type == SQLITE_INTEGER ? "int" : type == SQLITE_FLOAT ? "float" : type == SQLITE_TEXT ? "string" : "";
    }
    if (kind.empty()) return false;
    if (kind == "int") {
        const sqlite3_int64 v = sqlite3_column_int64(s, c + 1);
        if (type != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return false;
        e.kind = Kind::Int;
        e.intValue = static_cast<std::int32_t>(v);
    } else if (kind == "float") {
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
        e.kind = Kind::Float;
        e.floatValue = static_cast<float>(sqlite3_column_double(s, c + 1));
        if (std::isnan(e.floatValue)) return false;
    } else if (kind == "string") {
        if (!IsText(s, c + 1, lenient)) return false;
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, c + 1));
        const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(s, c + 1));
        if (bytes > kMaxStringBytes) return false;
        e.kind = Kind::String;
        e.stringValue.assign(v ? v : "", bytes);
    } else {
        return false;
    }
    return true;
}

bool PreferenceStore::ParseRow(sqlite3_stmt* s, int c, std::string& key, Entry& e, bool lenient) {
    if (!IsText(s, c, lenient)) return false;
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    const auto keyBytes = static_cast<std::size_t>(sqlite3_column_bytes(s, c));
    if (!keyText || keyBytes == 0 || keyBytes > kMaxKeyBytes) return false;
    if (!ParseValue(s, c + 1, e, lenient)) return false;
    key.assign(keyText, keyBytes);
    return true;
}

// ---- checksums ----------------------------------------------------------------------------------

std::uint64_t PreferenceStore::HashOf(std::string_view key, const Entry& e) {
    if (e.kind == Kind::Deleted) return 0;
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a, then a final mix so that sums of them stay apart
    auto add = [&h](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    };
    const std::uint64_t keyBytes = key.size();
    add(&keyBytes, sizeof keyBytes);
    add(key.data(), key.size());
    const auto kind = static_cast<std::uint8_t>(e.kind);
    add(&kind, 1);
    switch (e.kind) {
    case Kind::Int: add(&e.intValue, sizeof e.intValue); break;
    case Kind::Float: {
        const float f = e.floatValue == 0.0f ? 0.0f : e.floatValue; // one zero
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        add(&bits, sizeof bits);
        break;
    }
    default: add(e.stringValue.data(), e.stringValue.size()); break;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h;
}

std::uint64_t PreferenceStore::SumOf(const Map& entries) {
    std::uint64_t sum = 0;
    for (const auto& [key, e] : entries) sum += HashOf(key, e);
    return sum;
}

namespace {

void SumToText(std::uint64_t sum, char (&out)[17]) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 15; i >= 0; --i, sum >>= 4) out[i] = kDigits[sum & 0xf];
    out[16] = '\0';
}

std::optional<std::uint64_t> SumFromText(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t sum = 0;
    for (const char c : text) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        sum = sum << 4 | static_cast<std::uint64_t>(d);
    }
    return sum;
}

// ---- reading a damaged file ---------------------------------------------------------------------

// A key as the game writes them: 1 to kMaxKeyBytes bytes of UTF-8 without NULs.
bool IsKeyText(std::string_view key) {
    if (key.empty() || key.size() > PreferenceStore::kMaxKeyBytes) return false;
    for (std::size_t b = 0; b < key.size();) {
        const auto c = static_cast<unsigned char>(key[b]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (c == 0 || len == 0 || b + len > key.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(key[b + k]) & 0xc0) != 0x80) return false;
        b += len;
    }
    return true;
}

// The header SQLite writes for this store's files, and the schema it keeps on page 1: the table on
// page 2, its key index on page 3.
bool HeaderIsOurs(std::string_view head, std::uintmax_t fileSize) {
    if (head.size() < 100 || head.substr(0, 16) != std::string_view("SQLite format 3\0", 16)) return false;
    const auto byte = [&](int i) { return static_cast<unsigned char>(head[static_cast<std::size_t>(i)]); };
    std::uint32_t pageSize = static_cast<std::uint32_t>(byte(16)) << 8 | byte(17);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || fileSize % pageSize != 0) return false;
    return (byte(18) == 1 || byte(18) == 2) && (byte(19) == 1 || byte(19) == 2) && byte(20) == 0 && byte(21) == 64 &&
        byte(22) == 32 && byte(23) == 32 && byte(44) == 0 && byte(45) == 0 && byte(46) == 0 && byte(47) >= 1 && byte(47) <= 4 &&
        byte(56) == 0 && byte(57) == 0 && byte(58) == 0 && byte(59) == 1;
}

bool SchemaIsOurs(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT sum(type = 'table' AND name = 'entries' AND rootpage = 2 AND sql = ?1), "
                           "sum(type = 'index' AND name = 'sqlite_autoindex_entries_1' AND rootpage = 3) "
                           "FROM sqlite_master",
                           -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    sqlite3_bind_text(s, 1, kCreateTable, -1, SQLITE_STATIC);
    const bool ours = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == 1 && sqlite3_column_int(s, 1) == 1;
    sqlite3_finalize(s);
    return ours;
}

// The first page this store's file would have, for pages of `pageSize` bytes: the header and the
// schema, with the table on page 2 and its key index on page 3.
std::optional<std::string> OurFirstPage(std::uint32_t pageSize) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK) {
        const std::string sql = "PRAGMA page_size=" + std::to_string(pageSize) + "; " + kCreateTable + "; " + kCreateChecksum;
        sqlite3_int64 size = 0;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && SchemaIsOurs(db)) {
            unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
            if (bytes && size >= static_cast<sqlite3_int64>(pageSize))
                out = std::string(reinterpret_cast<const char*>(bytes), pageSize);
            sqlite3_free(bytes);
        }
    }
    sqlite3_close(db);
    return out;
}

// A copy of the database `file` (and its write-ahead log) with the first page this store writes
// in place of the one on disk; empty when it cannot be made. Pages of the size the header names
// when the table's first page is found there, else of the first size at which it is.
std::filesystem::path WithOurFirstPage(const std::filesystem::path& file, const std::string& bytes) {
    const auto looksLikeTable = [&](std::size_t pageSize) {
        if (pageSize >= bytes.size() || bytes.size() % pageSize != 0) return false;
        const auto type = static_cast<unsigned char>(bytes[pageSize]);
        return type == 0x0d || type == 0x05;
    };
    std::size_t pageSize = 0;
    if (bytes.size() >= 100) {
        std::size_t named =
            static_cast<std::size_t>(static_cast<unsigned char>(bytes[16])) << 8 | static_cast<unsigned char>(bytes[17]);
        if (named == 1) named = 65536;
        if (named >= 512 && named <= 65536 && (named & (named - 1)) == 0 && looksLikeTable(named)) pageSize = named;
    }
    for (const std::size_t size : {4096u, 1024u, 2048u, 8192u, 16384u, 32768u, 65536u, 512u}) {
        if (pageSize == 0 && looksLikeTable(size)) pageSize = size;
    }
    if (pageSize == 0) return {};
    const auto first = OurFirstPage(static_cast<std::uint32_t>(pageSize));
    if (!first) return {};

    std::string copy = bytes;
    copy.replace(0, pageSize, *first);
    const auto put32 = [&copy](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) copy[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
    };
    put32(24, 1); // change counter
    put32(28, static_cast<std::uint32_t>(bytes.size() / pageSize)); // pages
    put32(32, 0); // no free pages known
    put32(36, 0);
    put32(92, 1); // the page count is valid for this change
    const std::filesystem::path wal = WithSuffix(file, "-wal");
    std::string log;
    const bool hasLog = std::filesystem::exists(wal) && ReadBytes(wal, log) && !log.empty();
    copy[18] = copy[19] = static_cast<char>(hasLog ? 2 : 1);

    const std::filesystem::path out = WithSuffix(file, ".rebuilt");
    std::error_code ec;
    for (const char* side : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(WithSuffix(out, side), ec);
    if (!WriteBytes(out, copy) || (hasLog && !WriteBytes(WithSuffix(out, "-wal"), log))) {
        for (const char* side : {"", "-wal"}) std::filesystem::remove(WithSuffix(out, side), ec);
        return {};
    }
    return out;
}

// The checksum a file holds; `present` says whether it has its checksum table.
std::optional<std::uint64_t> StoredSum(sqlite3* db, bool& present) {
    sqlite3_stmt* s = nullptr;
    std::optional<std::uint64_t> sum;
    int rows = 0;
    present = sqlite3_prepare_v2(db, "SELECT entries FROM checksum NOT INDEXED", -1, &s, nullptr) == SQLITE_OK;
    int rc = SQLITE_ERROR;
    while (present && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (++rows == 1 && t) sum = SumFromText(std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(s, 0))));
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE || rows != 1) sum.reset();
    return sum;
}

// A database opened read-only for reading what it still holds; nullptr when it cannot be.
sqlite3* OpenToRead(const std::filesystem::path& file) {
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
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // A schema entry that points at a lost page (the key index of a truncated file, say) must not
    // stop the table from being read; the connection is read-only, so nothing is written.
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    return db;
}

} // namespace

// Reads the table by rowid, forwards and then backwards, straight from the table's own pages (no
// index): a scan that meets a page it cannot read starts again further on, each time a longer
// stride away, so a damaged page costs only the rows on it. The key index is read on its own, and
// decides which key a row belongs to.
PreferenceStore::Salvage PreferenceStore::ReadWhatCanBeRead(const std::filesystem::path& file) {
    Salvage out;
    std::string bytes;
    const bool readable = ReadBytes(file, bytes);
    std::filesystem::path rebuilt;
    sqlite3* db = OpenToRead(file);
    if (readable && (!db || !HeaderIsOurs(bytes, bytes.size()) || !SchemaIsOurs(db))) {
        // The first page is damaged: read the other pages through the one this store would write.
        rebuilt = WithOurFirstPage(file, bytes);
        if (!rebuilt.empty()) {
            sqlite3_close(db);
            db = OpenToRead(rebuilt);
        }
    }
    auto cleanUp = [&] {
        sqlite3_close(db);
        std::error_code ec;
        if (!rebuilt.empty())
            for (const char* side : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(WithSuffix(rebuilt, side), ec);
    };
    if (!db) {
        cleanUp();
        return out;
    }

    struct Row {
        std::string key; // empty when the row's own key cannot be read
        Entry entry;
        bool ok = false; // its value can be read
    };
    // By rowid and key: a damaged rowid can repeat another row's.
    std::map<std::pair<sqlite3_int64, std::string>, Row> rows;
    constexpr sqlite3_int64 kLowest = std::numeric_limits<sqlite3_int64>::min();
    constexpr sqlite3_int64 kHighest = std::numeric_limits<sqlite3_int64>::max();
    // Rows past `from` (not counting it) in one direction until the scan ends or fails; the last
    // rowid reached, and whether the scan ended cleanly.
    auto scan = [&](bool forward, sqlite3_int64 from, sqlite3_int64& last) -> bool {
        sqlite3_stmt* s = nullptr;
        const char* sql = forward
            ? "SELECT rowid, key, kind, value FROM entries NOT INDEXED WHERE rowid > ?1 ORDER BY rowid"
            : "SELECT rowid, key, kind, value FROM entries NOT INDEXED WHERE rowid < ?1 ORDER BY rowid DESC";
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
            r.ok = ParseValue(s, 2, r.entry, true);
            std::string key;
            Entry ignored;
            if (ParseRow(s, 1, key, ignored, true)) r.key = key;
            const auto* k = static_cast<const char*>(sqlite3_column_blob(s, 1));
            rows.try_emplace({last, std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)))}, std::move(r));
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

    // The key index on its own (the keys it holds, not the table's): from either end, so that a
    // damaged page of it costs only the keys on that page. A key out of order with its neighbours
    // is a damaged one.
    std::multimap<sqlite3_int64, std::string> indexed;
    for (const char* sql : {"SELECT key, rowid FROM entries INDEXED BY sqlite_autoindex_entries_1 ORDER BY key",
                            "SELECT key, rowid FROM entries INDEXED BY sqlite_autoindex_entries_1 ORDER BY key DESC"}) {
        const bool ascending = indexed.empty();
        std::vector<std::pair<std::string, sqlite3_int64>> run;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                const auto n = static_cast<std::size_t>(sqlite3_column_bytes(s, 0));
                run.emplace_back(std::string(k ? k : "", n), sqlite3_column_int64(s, 1));
            }
        }
        sqlite3_finalize(s);
        if (!ascending) std::reverse(run.begin(), run.end());
        const auto before = [&run](std::size_t i, std::size_t j) {
            return i >= run.size() || j >= run.size() || run[i].first < run[j].first;
        };
        for (std::size_t i = 0; i < run.size(); ++i) {
            const std::size_t p1 = i >= 1 ? i - 1 : run.size(), p2 = i >= 2 ? i - 2 : run.size();
            const bool inOrder =
                (before(p1, i) && before(i, i + 1)) || (before(p2, i) && before(i, i + 1)) || (before(p1, i) && before(i, i + 2));
            const std::string& key = run[i].first;
            const bool text = IsKeyText(key);
            if (!inOrder || !text) continue;
            const auto [from, to] = indexed.equal_range(run[i].second);
            if (std::none_of(from, to, [&key](const auto& p) { return p.second == key; })) indexed.emplace(run[i].second, key);
        }
    }
    bool checksumTable = false;
    const std::optional<std::uint64_t> stored = StoredSum(db, checksumTable);
    out.hasChecksum = stored.has_value();
    cleanUp();

    // Each key's candidates: a row whose key the index confirms, then a row the index names under
    // that key (its own key damaged), then a row carrying that key the index does not confirm; of
    // two of a kind, the later one, the later save.
    enum Standing { kTableOnly = 0, kIndexOnly = 1, kConfirmed = 2 };
    struct Choice {
        int standing = -1;
        sqlite3_int64 rowid = 0;
        const Entry* entry = nullptr;
    };
    std::map<std::string, Choice, std::less<>> chosen;
    auto offer = [&chosen](const std::string& key, int standing, sqlite3_int64 rowid, const Entry& e) {
        Choice& c = chosen[key];
        if (standing > c.standing || (standing == c.standing && rowid > c.rowid)) c = {standing, rowid, &e};
    };
    // Rows carried under two keys (the table's and the index's): one of the two is damaged.
    std::vector<std::pair<std::string, std::string>> twoKeys;
    for (auto& row : rows) {
        const auto& id = row.first;
        Row& r = row.second;
        if (!r.ok) {
            ++out.skipped;
            continue;
        }
        // The keys the index gives this row: its own confirmed, or others when its own is not.
        const auto [from, to] = indexed.equal_range(id.first);
        const bool named = from != to;
        const bool confirmed = !r.key.empty() && std::any_of(from, to, [&r](const auto& p) { return p.second == r.key; });
        // A key that is not even text, where the index gives the row another: the row's own key is the
        // damaged one.
        if (!confirmed && named && !IsKeyText(r.key)) r.key.clear();
        if (!r.key.empty()) offer(r.key, confirmed ? kConfirmed : kTableOnly, id.first, r.entry);
        if (!confirmed) {
            for (auto it = from; it != to; ++it) {
                offer(it->second, kIndexOnly, id.first, r.entry);
                if (!r.key.empty()) twoKeys.emplace_back(r.key, it->second);
            }
        }
        if (r.key.empty() && !named) ++out.skipped;
    }
    std::set<sqlite3_int64> carried;
    for (const auto& [key, c] : chosen) {
        out.entries.emplace(key, *c.entry);
        carried.insert(c.rowid);
    }
    out.rows = carried.size();
    if (!stored) return out;
    // The checksum says which of a row's two keys is its own.
    const std::uint64_t all = SumOf(out.entries);
    std::uint64_t tableKeys = 0, indexKeys = 0;
    for (const auto& [tableKey, indexKey] : twoKeys) {
        if (const auto it = out.entries.find(tableKey); it != out.entries.end()) tableKeys += HashOf(tableKey, it->second);
        if (const auto it = out.entries.find(indexKey); it != out.entries.end()) indexKeys += HashOf(indexKey, it->second);
    }
    if (all == *stored) {
        out.verified = true;
    } else if (!twoKeys.empty() && (all - tableKeys == *stored || all - indexKeys == *stored)) {
        const bool dropTableKeys = all - tableKeys == *stored;
        for (const auto& [tableKey, indexKey] : twoKeys) out.entries.erase(dropTableKeys ? tableKey : indexKey);
        out.verified = true;
    }
    return out;
}

bool PreferenceStore::OpenDatabase(Connection& c, const std::filesystem::path& file, Map& out, Verdict& verdict,
                                   std::string& reason, bool& corrupt) {
    corrupt = false;
    verdict = {};
    auto fail = [&](sqlite3* db, int rc, std::string_view what) {
        reason = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // SQLite opens no file whose full path (its side files' included) is longer than it allows.
        std::error_code ec;
        const std::size_t length = std::filesystem::absolute(file, ec).string().size();
        if ((rc & 0xff) == SQLITE_CANTOPEN && length + std::strlen("-journal") >= kMaxSqlitePath) {
            reason = fmt::format("its path is {} characters long, and SQLite opens no file (with its side files) "
                                 "whose path is {} or more: a data folder of at most {} characters works",
                                 length, kMaxSqlitePath, kMaxSqlitePath - 1 - std::strlen("/prefs.backup.sqlite3-journal"));
        }
        // Anything else SQLite refuses in a file it could open (an unknown schema format, say)
        // is damage too.
        corrupt = IsCorruptCode(rc) || (db && !IsOutOfReach(rc));
        CloseConnection(c);
        out.clear();
        return false;
    };
    auto failWith = [&](bool isCorrupt, std::string why) {
        reason = std::move(why);
        corrupt = isCorrupt;
        CloseConnection(c);
        out.clear();
        return false;
    };

    // Only a plain file (or nothing) can be the saved data: a directory or a link that leads
    // nowhere is out of reach, not damage to be cleared away; a link that leads out of the data
    // folder is not the game's to write.
    {
        std::error_code ec;
        const auto st = std::filesystem::status(file, ec);
        std::error_code linkEc;
        const auto linkSt = std::filesystem::symlink_status(file, linkEc);
        const bool exists = std::filesystem::exists(linkSt);
        if (exists && st.type() != std::filesystem::file_type::regular) {
            const char* what = st.type() == std::filesystem::file_type::directory ? "a directory"
                : st.type() == std::filesystem::file_type::not_found              ? "a link to nothing"
                : ec                                                              ? "a link that cannot be followed"
                                                                                  : "not a plain file";
            return failWith(false, file.string() + " is " + what);
        }
        if (exists && linkSt.type() == std::filesystem::file_type::symlink) {
            std::error_code e1, e2;
            const auto target = std::filesystem::canonical(file, e1);
            const auto folder = std::filesystem::canonical(file.parent_path(), e2);
            const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
            if (e1 || e2 || end != folder.end())
                return failWith(false,
                                file.string() + " is a link to " + target.string() +
                                    ", outside the data folder; the game writes only inside it");
        }
        if (exists && access(file.c_str(), R_OK | W_OK) != 0) {
            return failWith(false, file.string() + " cannot be " + (access(file.c_str(), R_OK) != 0 ? "read" : "written"));
        }
    }

    int rc = sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(c.db, rc, "open");
    sqlite3* const db = c.db;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file has proved readable, closing must not write a checkpoint into it (nor
    // delete its write-ahead log).
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // A truncated or damaged file can have a readable first page: check the whole structure, the
    // indexes' agreement with the table included.
    {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(8)", -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        // The first problem found is enough to say what is wrong.
        std::string verdictText;
        if (rc == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(s, 0);
            std::string_view all = t ? reinterpret_cast<const char*>(t) : "";
            while (!all.empty()) {
                const std::string_view line = all.substr(0, all.find('\n'));
                all.remove_prefix(std::min(all.size(), line.size() + 1));
                if (!line.starts_with("***")) {
                    verdictText = line;
                    break;
                }
            }
        }
        if (rc != SQLITE_ROW) {
            const int code = rc;
            sqlite3_finalize(s);
            return fail(db, code, "check");
        }
        sqlite3_finalize(s);
        if (verdictText != "ok") return failWith(true, "check: " + verdictText);
    }
    // SQLite keeps its pages whole: a file that is not a whole number of them lost its end.
    {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        sqlite3_stmt* s = nullptr;
        sqlite3_int64 pageSize = 0;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            pageSize = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        if (!ec && pageSize > 0 && size % static_cast<std::uintmax_t>(pageSize) != 0)
            return failWith(true,
                            "the file is " + std::to_string(size) + " bytes, not a whole number of " + std::to_string(pageSize) +
                                "-byte pages");
    }
    // The file can be written (checked above), yet SQLite will only read it: its header is damaged.
    if (sqlite3_db_readonly(db, "main") == 1) return failWith(true, "SQLite opens the file read-only");

    // The schema: an empty file gets the table; a file with other tables, or an `entries` of
    // another shape, is not ours.
    {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT count(*), sum(type = 'table' AND name = 'entries') FROM sqlite_master", -1, &s,
                                nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        const int objects = rc == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
        const int tables = rc == SQLITE_ROW ? sqlite3_column_int(s, 1) : 0;
        sqlite3_finalize(s);
        if (rc != SQLITE_ROW) return fail(db, rc, "read the schema");
        if (objects == 0) {
            rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateChecksum, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(db, rc, "create the table");
        } else if (tables != 1) {
            return failWith(true, "the file holds no `entries` table");
        } else {
            rc = sqlite3_prepare_v2(db, "SELECT name, pk, \"notnull\" FROM pragma_table_info('entries') ORDER BY cid", -1, &s,
                                    nullptr);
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
            if (shape && rc != SQLITE_DONE) return fail(db, rc, "read the schema");
            if (!shape || n != 3) return failWith(true, "the `entries` table has another shape");
            // The same columns, and exactly the table this store makes: a damaged byte in its
            // definition (a kind name in the CHECK, say) would refuse every later save.
            // Tables a later version of the game adds are left alone.
            rc = sqlite3_prepare_v2(db,
                                    "SELECT sum(name = 'entries' AND type = 'table' AND sql = ?1), "
                                    "sum(type = 'index' AND name = 'sqlite_autoindex_entries_1'), "
                                    "sum(name = 'checksum'), sum(name = 'checksum' AND type = 'table' AND sql = ?2) "
                                    "FROM sqlite_master",
                                    -1, &s, nullptr);
            if (rc == SQLITE_OK) sqlite3_bind_text(s, 1, kCreateTable, -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) sqlite3_bind_text(s, 2, kCreateChecksum, -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) rc = sqlite3_step(s);
            const bool ours = rc == SQLITE_ROW && sqlite3_column_int(s, 0) == 1 && sqlite3_column_int(s, 1) == 1;
            const int checksums = rc == SQLITE_ROW ? sqlite3_column_int(s, 2) : 0;
            const bool checksumOurs = rc == SQLITE_ROW && sqlite3_column_int(s, 3) == checksums;
            sqlite3_finalize(s);
            if (rc != SQLITE_ROW) return fail(db, rc, "read the schema");
            if (!ours) return failWith(true, "the `entries` table is not defined the way the game defines it");
            if (!checksumOurs || checksums > 1)
                return failWith(true, "the `checksum` table is not defined the way the game defines it");
            if (checksums == 0) {
                // Saved before there were checksums: the table comes now, its row with the next commit.
                rc = sqlite3_exec(db, kCreateChecksum, nullptr, nullptr, nullptr);
                if (rc != SQLITE_OK) return fail(db, rc, "create the checksum table");
            }
        }
    }

    // The file is ours: the write-ahead log makes every commit all-or-nothing.
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(db, rc, "configure");

    // Load everything; reads come from memory from now on.
    {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM entries", -1, &s, nullptr);
        std::size_t skipped = 0;
        std::string key;
        std::optional<std::uint64_t> stored;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(s);
            if (rc != SQLITE_ROW) break;
            Entry e;
            if (!ParseRow(s, 0, key, e, false)) {
                ++skipped;
            } else {
                e.savedHash = HashOf(key, e);
                out.insert_or_assign(key, std::move(e));
            }
        }
        const int code = rc;
        if (code != SQLITE_DONE) {
            reason = std::string("read the entries: ") + sqlite3_errmsg(db);
            sqlite3_finalize(s);
            return failWith(!IsOutOfReach(code), reason);
        }
        sqlite3_finalize(s);
        if (skipped > 0) {
            Log::Warning("saved data {}: ignored {} entries whose key or value does not fit their kind", file.string(), skipped);
        }
        verdict.sum = SumOf(out);
        bool present = false;
        stored = StoredSum(db, present);
        verdict.hasChecksum = stored.has_value();
        verdict.matches = stored && *stored == verdict.sum;
    }

    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {kUpsert, &c.upsert},  {kDelete, &c.remove},      {kDeleteAll, &c.removeAll},     {"BEGIN IMMEDIATE", &c.begin},
        {"COMMIT", &c.commit}, {"ROLLBACK", &c.rollback}, {kSetChecksum, &c.setChecksum},
    };
    for (const auto& [sql, stmt] : statements) {
        rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) return fail(db, rc, "prepare");
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return true;
}

namespace {

constexpr const char* kRecoveryNote = ".recovery";
constexpr const char* kRecoveringSuffix = ".recovering";

bool SameEntries(const auto& a, const auto& b) {
    auto live = [](const auto& m) {
        std::size_t n = 0;
        for (const auto& [k, e] : m) n += e.kind != std::remove_cvref_t<decltype(e)>{}.kind;
        return n;
    };
    if (live(a) != live(b)) return false;
    for (const auto& [key, e] : a) {
        if (e.kind == std::remove_cvref_t<decltype(e)>{}.kind) continue;
        const auto it = b.find(key);
        if (it == b.end() || it->second.kind != e.kind || it->second.intValue != e.intValue ||
            !(it->second.floatValue == e.floatValue) || it->second.stringValue != e.stringValue)
            return false;
    }
    return true;
}

// The set-aside file a recovery that did not finish was working from, named by its note; empty
// when there is none (or the note names anything but a set-aside file of this folder).
std::filesystem::path UnfinishedRecovery(const std::filesystem::path& db) {
    std::string name;
    if (!ReadBytes(WithSuffix(db, kRecoveryNote), name)) return {};
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    const std::string prefix = db.filename().string() + ".corrupt-";
    if (!name.starts_with(prefix) || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return {};
    const std::filesystem::path aside = db.parent_path() / name;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(aside, ec)) ? aside : std::filesystem::path();
}

} // namespace

namespace {

// The newest set-aside copy in the folder of `db` (by the time in its name); empty when none.
std::filesystem::path NewestSetAside(const std::filesystem::path& db) {
    const std::string prefix = db.filename().string() + ".corrupt-";
    std::filesystem::path newest;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(db.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(prefix) || name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal") ||
            name.ends_with(".rebuilt"))
            continue;
        if (!e.is_regular_file(ec)) continue;
        if (newest.empty() || name > newest.filename().string()) newest = e.path();
    }
    return newest;
}

} // namespace

void PreferenceStore::Open() {
    InstallSqliteMemory(); // already done at start-up, unless SQLite was started before
    // SQLite's recovery discards a side file it cannot use; keep a second name for each, so that
    // if the database then proves unreadable they can be set aside with it.
    const SideFileSnapshot snapshot(path_);
    const std::filesystem::path unfinished = UnfinishedRecovery(path_);
    std::string reason;
    bool corrupt = false;
    Verdict verdict;
    const bool opened = OpenDatabase(main_, path_, entries_, verdict, reason, corrupt);
    if (!unfinished.empty()) {
        if (opened && verdict.matches) {
            // The fresh file was swapped in; only the note was left.
            std::error_code ec;
            std::filesystem::remove(WithSuffix(path_, kRecoveryNote), ec);
        } else {
            if (main_.db) sqlite3_db_config(main_.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            CloseConnection(main_);
            entries_.clear();
            Recover("a repair of it was cut short", unfinished, true);
            return;
        }
    }
    if (opened && entries_.empty() && !verdict.hasChecksum) {
        // A file holding nothing, never saved by this version, beside a set-aside copy holding
        // entries: an older version's repair stopped before it carried them over. Finish it.
        if (const std::filesystem::path aside = NewestSetAside(path_); !aside.empty()) {
            const std::size_t held = ReadWhatCanBeRead(aside).entries.size();
            if (held > 0) {
                sqlite3_db_config(main_.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                CloseConnection(main_);
                Recover("it holds nothing, and an earlier repair did not carry over the " + std::to_string(held) +
                            " entries of " + aside.filename().string(),
                        aside, true);
                return;
            }
        }
    }
    if (opened) {
        // The backup: what it holds, and whether its checksum vouches for it.
        Map copy;
        Verdict copyVerdict;
        std::string copyReason;
        bool copyCorrupt = false;
        std::error_code ec;
        const bool hasCopy = std::filesystem::exists(std::filesystem::symlink_status(backupPath_, ec));
        const bool copyOpened = hasCopy && OpenDatabase(backup_, backupPath_, copy, copyVerdict, copyReason, copyCorrupt);
        const bool copyGood = copyOpened && copyVerdict.matches;
        sum_ = verdict.sum;
        if (verdict.matches || (!verdict.hasChecksum && !copyGood)) {
            checksumPending_ = !verdict.matches;
            if (!copyGood || !SameEntries(entries_, copy)) RefreshBackup();
            if (checksumPending_) Commit(false);
            return;
        }
        // A value changed where nothing wrote it (or the checksum went with it).
        reason = verdict.hasChecksum ? "its entries do not match their checksum"
                                     : "its checksum entry is gone, though its backup has one";
        sqlite3_db_config(main_.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        CloseConnection(main_);
        entries_.clear();
        corrupt = true;
    }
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
    Recover(reason, aside);
}

void PreferenceStore::Recover(const std::string& reason, std::filesystem::path aside, bool resumed) {
    namespace fs = std::filesystem;
    ++recoveries_;
    // The damaged file stays as it is: no checkpoint on the way out, its log stays with it.
    if (main_.db) sqlite3_db_config(main_.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    CloseConnection(main_);
    const fs::path note = WithSuffix(path_, kRecoveryNote);
    const fs::path fresh = WithSuffix(path_, kRecoveringSuffix);
    if (aside.empty()) {
        try {
            const SideFileSnapshot snapshot(path_);
            aside = SetAside(path_, snapshot);
        } catch (const PreferenceStoreError& e) {
            StopSaving(std::string(e.what()) + " (" + reason + ")");
            return;
        }
    }
    std::error_code ec;
    auto undo = [&] {
        for (const char* side : {"", "-journal", "-wal", "-shm"}) fs::remove(WithSuffix(fresh, side), ec);
        if (!resumed) {
            // Nothing was changed: the damaged set stays under its own name alone.
            for (const char* side : {"", "-wal", "-journal", "-shm"}) fs::remove(WithSuffix(aside, side), ec);
            fs::remove(note, ec);
        }
    };

    // What to start from: what the damaged file still holds when its checksum vouches for it, else
    // the backup when its checksum does, else all that could be read.
    Salvage salvage = ReadWhatCanBeRead(aside);
    Map copy;
    Verdict copyVerdict;
    {
        std::string copyReason;
        bool copyCorrupt = false;
        CloseConnection(backup_);
        if (fs::exists(fs::symlink_status(backupPath_, ec)))
            OpenDatabase(backup_, backupPath_, copy, copyVerdict, copyReason, copyCorrupt);
    }
    std::string source;
    Map start;
    std::size_t restored = 0;
    if (salvage.verified || !copyVerdict.matches) {
        source = fmt::format("{} entries were recovered from it{}{}", salvage.rows,
                             salvage.entries.size() > salvage.rows
                                 ? fmt::format(" ({} of them under a second key, the one its key index gives them)",
                                               salvage.entries.size() - salvage.rows)
                                 : std::string(),
                             salvage.skipped ? fmt::format(", {} could not be read", salvage.skipped) : std::string());
        if (salvage.hasChecksum && !salvage.verified) source += ", though they do not all match its checksum";
        start = std::move(salvage.entries);
    } else {
        for (const auto& [key, e] : copy) {
            const auto it = salvage.entries.find(key);
            if (it == salvage.entries.end() || it->second.kind != e.kind || it->second.intValue != e.intValue ||
                !(it->second.floatValue == e.floatValue) || it->second.stringValue != e.stringValue)
                ++restored;
        }
        source = fmt::format("{} entries were read from its backup {}, {} of them lost or changed in the damaged file",
                             copy.size(), backupPath_.filename().string(), restored);
        start = std::move(copy);
    }
    if (!clearedSinceOpen_) {
        // What the game holds (tombstones of its deletions too) wins over the old file.
        for (auto& [key, e] : start) entries_.try_emplace(key, std::move(e));
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.kind == Kind::Deleted) it = entries_.erase(it);
        else ++it;
    }
    dirty_.clear();
    deleteAllPending_ = false;
    for (auto& [key, e] : entries_) e.dirty = false;

    // The note first, so that a start after a kill from here on finishes this recovery.
    if (!resumed && !WriteBytes(note, aside.filename().string() + "\n")) {
        const std::string why = std::strerror(errno);
        undo();
        StopSaving(fmt::format("it is damaged ({}) and cannot be repaired now ({}); it stays as it was, and the "
                               "game plays on with what could be read",
                               reason, why));
        return;
    }
    SyncPath(path_.parent_path(), true);

    // The fresh file, whole and on disk before it takes the name.
    std::string freshReason;
    {
        for (const char* side : {"", "-journal", "-wal", "-shm"}) fs::remove(WithSuffix(fresh, side), ec);
        Connection c;
        Map none;
        Verdict v;
        bool freshCorrupt = false;
        if (OpenDatabase(c, fresh, none, v, freshReason, freshCorrupt)) {
            std::uint64_t sum = 0;
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                it->second.savedHash = HashOf(it->first, it->second);
                sum += it->second.savedHash;
                MarkDirty(it);
            }
            if (WriteBatch(c, true, sum) != SQLITE_DONE) freshReason = lastError_;
            sum_ = sum;
            CloseConnection(c); // checkpoints the log into the file and removes it
            if (freshReason.empty() && fs::exists(WithSuffix(fresh, "-wal"), ec)) freshReason = "its log stays apart";
            if (freshReason.empty() && !SyncPath(fresh, false)) freshReason = std::strerror(errno);
        } else if (freshReason.empty()) {
            freshReason = "it cannot be made";
        }
    }
    for (auto it : dirty_) it->second.dirty = false;
    dirty_.clear();
    if (!freshReason.empty()) {
        undo();
        for (auto& [key, e] : entries_) e.savedHash = 0;
        StopSaving(fmt::format("it is damaged ({}) and there is no room to repair it ({}); it stays as it was, and "
                               "the game plays on with what could be read: {}",
                               reason, freshReason, source));
        return;
    }
    // The commit point: the damaged file's own logs go (they are kept with the set-aside copy), then
    // the fresh file takes the name.
    for (const char* side : {"-wal", "-journal", "-shm"}) fs::remove(WithSuffix(path_, side), ec);
    fs::rename(fresh, path_, ec);
    if (ec) {
        const std::string why = ec.message();
        undo();
        StopSaving(fmt::format("it is damaged ({}) and the repaired file cannot take its place ({})", reason, why));
        return;
    }
    SyncPath(path_.parent_path(), true);
    fs::remove(note, ec);

    // Open it as the game's file, with what the game holds.
    Map loaded;
    Verdict verdict;
    std::string openReason;
    bool corrupt = false;
    if (!OpenDatabase(main_, path_, loaded, verdict, openReason, corrupt)) {
        StopSaving("the repaired saved data cannot be opened (" + openReason + ")");
        return;
    }
    for (auto& [key, e] : entries_) e.savedHash = HashOf(key, e);
    sum_ = verdict.sum;
    Log::Error("the saved data {} is damaged ({}); it was moved aside to {} and the game goes on with fresh saved data: "
               "{}; what the game holds goes on top",
               path_.string(), reason, aside.string(), source);
    failing_ = false;
    RefreshBackup();
}

void PreferenceStore::StopSaving(const std::string& why, bool warnOnly) {
    CloseDatabase();
    inMemory_ = true;
    // Play with what the player has, when it can be read.
    if (!path_.empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path_, ec) && access(path_.c_str(), R_OK) == 0) {
            for (auto& [key, e] : ReadWhatCanBeRead(path_).entries) entries_.try_emplace(key, std::move(e));
        }
    }
    if (warnOnly) Log::Warning("{}", why);
    else
        Log::Error("the saved data {} cannot be written ({}); the game plays on, but progress will not be saved "
                   "this time",
                   path_.string(), why);
}

void PreferenceStore::CloseConnection(Connection& c) {
    for (sqlite3_stmt** s : {&c.upsert, &c.remove, &c.removeAll, &c.begin, &c.commit, &c.rollback, &c.setChecksum}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (c.db) sqlite3_close(c.db);
    c.db = nullptr;
}

void PreferenceStore::CloseDatabase() {
    CloseConnection(main_);
    CloseConnection(backup_);
}

bool PreferenceStore::RefreshBackup() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!backup_.db) {
        Map ignored;
        Verdict v;
        std::string why;
        bool corrupt = false;
        if (!OpenDatabase(backup_, backupPath_, ignored, v, why, corrupt)) {
            if (!corrupt) {
                DropBackup(why);
                return false;
            }
            // A damaged backup is only a copy: start it again.
            for (const char* side : {"", "-wal", "-journal", "-shm"}) fs::remove(WithSuffix(backupPath_, side), ec);
            if (!OpenDatabase(backup_, backupPath_, ignored, v, why, corrupt)) {
                DropBackup(why);
                return false;
            }
        }
    }
    // Every entry the file holds (nothing is pending here), written over an emptied table in one
    // transaction.
    std::vector<Map::iterator> all;
    all.reserve(entries_.size());
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->second.kind != Kind::Deleted && !it->second.dirty) all.push_back(it);
    std::swap(all, dirty_);
    const bool wasPending = deleteAllPending_;
    deleteAllPending_ = true;
    const int rc = WriteBatch(backup_, false, sum_);
    std::swap(all, dirty_);
    deleteAllPending_ = wasPending;
    if (rc != SQLITE_DONE) {
        DropBackup(lastError_);
        return false;
    }
    return true;
}

void PreferenceStore::DropBackup(const std::string& why) {
    CloseConnection(backup_);
    Log::Warning("the backup of the saved data {} cannot be kept ({}); the game saves without it this time", backupPath_.string(),
                 why);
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
        throw PreferenceStoreError("the preference \"" + std::string(key) + "\" would hold " + std::to_string(value.size()) +
                                   " bytes, more than the " + std::to_string(kMaxStringBytes) + " allowed");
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

int PreferenceStore::WriteBatch(Connection& c, bool fullSync, std::uint64_t sum) {
    if (fullSync) sqlite3_exec(c.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    auto run = [](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc;
    };
    auto bindText = [](sqlite3_stmt* s, int i, std::string_view text) {
        sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    };
    int rc = run(c.begin);
    if (rc == SQLITE_DONE && deleteAllPending_) rc = run(c.removeAll);
    for (std::size_t i = 0; rc == SQLITE_DONE && i < dirty_.size(); ++i) {
        const std::string& key = dirty_[i]->first;
        const Entry& e = dirty_[i]->second;
        sqlite3_stmt* s = e.kind == Kind::Deleted ? c.remove : c.upsert;
        bindText(s, 1, key);
        if (e.kind != Kind::Deleted) {
            sqlite3_bind_text(s, 2, KindName(static_cast<int>(e.kind)), -1, SQLITE_STATIC);
            switch (e.kind) {
            case Kind::Int: sqlite3_bind_int(s, 3, e.intValue); break;
            case Kind::Float: sqlite3_bind_double(s, 3, static_cast<double>(e.floatValue)); break;
            default: bindText(s, 3, e.stringValue); break;
            }
        }
        rc = run(s);
        sqlite3_clear_bindings(s);
    }
    if (rc == SQLITE_DONE) {
        SumToText(sum, sumText_);
        bindText(c.setChecksum, 1, std::string_view(sumText_, 16));
        rc = run(c.setChecksum);
        sqlite3_clear_bindings(c.setChecksum);
    }
    if (rc == SQLITE_DONE) rc = run(c.commit);
    const int result = rc;
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(c.db);
    if (rc != SQLITE_DONE && !sqlite3_get_autocommit(c.db)) run(c.rollback);
    if (fullSync) sqlite3_exec(c.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return result;
}

bool PreferenceStore::Commit(bool fullSync) {
    if (!main_.db) {
        // In memory (or closed, where nothing can be pending): nothing to write.
        for (auto it : dirty_) {
            it->second.dirty = false;
            if (it->second.kind == Kind::Deleted) entries_.erase(it);
        }
        dirty_.clear();
        deleteAllPending_ = false;
        return true;
    }
    if (!IsDirty() && !checksumPending_) {
        if (fullSync && unsynced_) {
            // Earlier commits sit in the write-ahead log without a sync; a checkpoint syncs the log
            // and then the database.
            const int rc = sqlite3_wal_checkpoint_v2(main_.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                Log::Error("could not sync the saved data {}: {}", path_.string(), sqlite3_errmsg(main_.db));
                return false;
            }
            if (backup_.db) sqlite3_wal_checkpoint_v2(backup_.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            unsynced_ = false;
        }
        return true;
    }

    // The checksum after this commit: each changed entry's share replaces the one it had.
    std::uint64_t sum = deleteAllPending_ ? 0 : sum_;
    for (auto it : dirty_) {
        Entry& e = it->second;
        e.pendingHash = HashOf(it->first, e);
        sum += e.pendingHash - e.savedHash;
    }
    const int rc = WriteBatch(main_, fullSync, sum);

    if (rc != SQLITE_DONE) {
        const int primary = rc & 0xff;
        // The game's own statements never break the table's constraints: if one does, the file
        // is damaged as surely as when SQLite says so.
        if (IsCorruptCode(rc) || primary == SQLITE_READONLY || primary == SQLITE_CONSTRAINT) {
            // The file went bad under the game: replace it now, keeping all the game holds.
            const std::string reason = "a save failed: " + lastError_;
            if (recoveries_ >= kMaxRecoveries) {
                StopSaving("the fresh saved data went bad again (" + reason + ")");
                return Commit(fullSync);
            }
            Recover(reason);
            return !IsDirty();
        }
        if (!failing_) {
            Log::Error("could not save {} changed preferences to {} ({}); keeping them and trying again",
                       dirty_.size() + (deleteAllPending_ ? 1 : 0), path_.string(), lastError_);
        }
        failing_ = true;
        return false;
    }
    // The second copy gets the same changes (a kill between the two leaves it one commit behind,
    // which the next start mends).
    if (backup_.db && WriteBatch(backup_, fullSync, sum) != SQLITE_DONE) DropBackup(lastError_);

    // Deleted entries stay as tombstones: should the file go bad later, they tell the recovery
    // that these keys are gone.
    for (auto it : dirty_) {
        it->second.dirty = false;
        it->second.savedHash = it->second.pendingHash;
    }
    sum_ = sum;
    dirty_.clear();
    deleteAllPending_ = false;
    checksumPending_ = false;
    unsynced_ = !fullSync;
    if (failing_) Log::Info("saving preferences to {} works again", path_.string());
    failing_ = false;
    return true;
}

void PreferenceStore::Close() {
    if (closed_) return;
    if (main_.db) {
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
