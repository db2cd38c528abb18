#include "platform/store/detail/SqliteMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

// Size classes: four per doubling, from 16 bytes to 256 KiB (a page of the cache is a little over
// 4 KiB; the parser's and the statements' blocks are mostly small).
constexpr std::size_t kMinClass = 16;
constexpr std::size_t kMaxClass = std::size_t{256} << 10;
constexpr int kClassCount = 4 * 14 + 1; // 16 .. 256 KiB
// The first region, reserved when the arena is installed; later ones when it is used up.
constexpr std::size_t kFirstRegion = std::size_t{4} << 20;
constexpr std::size_t kLaterRegion = std::size_t{1} << 20;
// Every block starts with a header of this size (SQLite wants 8-byte alignment).
constexpr std::size_t kHeader = 16;
constexpr std::uint32_t kLarge = 0xFFFFFFFFu; // a block of its own from the heap

struct Header {
    std::uint32_t sizeClass;
    std::uint32_t unused;
    std::uint64_t bytes; // what the block holds for SQLite
};
static_assert(sizeof(Header) == kHeader);

std::size_t ClassSize(int c) {
    // 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, ...
    const std::size_t base = kMinClass << (c / 4);
    return base + (base / 4) * static_cast<std::size_t>(c % 4);
}

int ClassOf(std::size_t n) {
    if (n <= kMinClass) return 0;
    int c = 0;
    // At most 57 steps; SQLite asks for memory a few hundred times per commit at most.
    std::size_t base = kMinClass;
    while ((base << 1) < n) {
        base <<= 1;
        c += 4;
    }
    while (ClassSize(c) < n) ++c;
    return c;
}

struct Arena {
    std::mutex mutex;
    void* freeLists[kClassCount] = {};
    char* cursor = nullptr;
    char* end = nullptr;
    std::size_t blocksInUse = 0;
    std::size_t bytesCut = 0;
    std::size_t heapCalls = 0;
    bool installed = false;

    bool NewRegion(std::size_t bytes) {
        // The rest of the old region is given up; it is less than one block of the class asked for.
        auto* region = static_cast<char*>(std::malloc(bytes));
        ++heapCalls;
        if (!region) return false;
        cursor = region;
        end = region + bytes;
        return true;
    }

    void* Allocate(int n) {
        if (n <= 0) return nullptr;
        const auto bytes = static_cast<std::size_t>(n);
        std::lock_guard<std::mutex> lock(mutex);
        if (bytes > kMaxClass) {
            auto* h = static_cast<Header*>(std::malloc(bytes + kHeader));
            ++heapCalls;
            if (!h) return nullptr;
            *h = Header{kLarge, 0, bytes};
            ++blocksInUse;
            return reinterpret_cast<char*>(h) + kHeader;
        }
        const int c = ClassOf(bytes);
        const std::size_t size = ClassSize(c);
        Header* h;
        if (void* p = freeLists[c]) {
            freeLists[c] = *static_cast<void**>(p);
            h = reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader);
        } else {
            const std::size_t need = size + kHeader;
            if (static_cast<std::size_t>(end - cursor) < need && !NewRegion(std::max(kLaterRegion, need))) return nullptr;
            h = reinterpret_cast<Header*>(cursor);
            cursor += need;
            bytesCut += need;
        }
        *h = Header{static_cast<std::uint32_t>(c), 0, size};
        ++blocksInUse;
        return reinterpret_cast<char*>(h) + kHeader;
    }

    void Free(void* p) {
        if (!p) return;
        Header* h = HeaderOf(p);
        std::lock_guard<std::mutex> lock(mutex);
        --blocksInUse;
        if (h->sizeClass == kLarge) {
            std::free(h);
            return;
        }
        *static_cast<void**>(p) = freeLists[h->sizeClass];
        freeLists[h->sizeClass] = p;
    }

    static Header* HeaderOf(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader); }
};

Arena& TheArena() {
    static Arena* arena = new Arena; // lives as long as SQLite may call it, to the process's very end
    return *arena;
}

void* ArenaMalloc(int n) { return TheArena().Allocate(n); }
void ArenaFree(void* p) { TheArena().Free(p); }
int ArenaSize(void* p) { return p ? static_cast<int>(Arena::HeaderOf(p)->bytes) : 0; }
void* ArenaRealloc(void* p, int n) {
    if (!p) return ArenaMalloc(n);
    const int have = ArenaSize(p);
    if (n <= have) return p; // the block's class already holds it
    void* q = ArenaMalloc(n);
    if (!q) return nullptr;
    std::copy_n(static_cast<const char*>(p), have, static_cast<char*>(q));
    ArenaFree(p);
    return q;
}
int ArenaRoundup(int n) {
    if (n <= 0) return 0;
    const auto bytes = static_cast<std::size_t>(n);
    if (bytes > kMaxClass) return (n + 7) & ~7;
    return static_cast<int>(ClassSize(ClassOf(bytes)));
}
int ArenaInit(void*) { return SQLITE_OK; }
void ArenaShutdown(void*) {}

// Before main: no SQLite call can come earlier than this from the game's own code.
const bool g_installedAtStart = InstallSqliteMemory();

} // namespace

bool InstallSqliteMemory() {
    static const bool installed = [] {
        Arena& a = TheArena();
        static const sqlite3_mem_methods methods{ArenaMalloc,  ArenaFree, ArenaRealloc,  ArenaSize,
                                                 ArenaRoundup, ArenaInit, ArenaShutdown, nullptr};
        if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK) return false;
        std::lock_guard<std::mutex> lock(a.mutex);
        a.NewRegion(kFirstRegion);
        a.installed = true;
        return true;
    }();
    (void)g_installedAtStart;
    return installed;
}

SqliteMemoryFigures SqliteMemory() {
    Arena& a = TheArena();
    std::lock_guard<std::mutex> lock(a.mutex);
    return {a.installed, a.blocksInUse, a.bytesCut, a.heapCalls};
}

} // namespace platform
