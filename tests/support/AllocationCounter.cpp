/*
 * Passes heap requests on to the real allocator after Count has added one to a single tally, or to
 * none while g_counting is off. The build selects operator new and delete over malloc under the
 * address sanitizer, otherwise the C entry points over glibc's. Requests are tallied before their
 * outcome is known, so failed ones count too; releases never do.
 */
#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <pthread.h>

#include "platform/core/DriverCall.h"

namespace testing_support {
long g_allocations = 0;
bool g_counting = false;
long g_driverAllocations = 0;
std::atomic<long> g_otherThreadAllocations{0};
} // namespace testing_support

#if defined(__SANITIZE_ADDRESS__)
#define ZINTOR_COUNT_AT_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZINTOR_COUNT_AT_NEW 1
#endif
#endif

namespace {
// Static initialisation runs on the main thread.
const pthread_t g_mainThread = pthread_self();

// Runs inside malloc, so it must not allocate, or it would re-enter itself. The thread test comes
// first so that only the main thread changes the plain counters here.
inline void Count() {
    if (!testing_support::g_counting) return;
    if (!pthread_equal(pthread_self(), g_mainThread))
        testing_support::g_otherThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    else if (platform::g_driverCallDepth > 0) ++testing_support::g_driverAllocations;
    else ++testing_support::g_allocations;
}
} // namespace

#ifdef ZINTOR_COUNT_AT_NEW

bool testing_support::CountsMallocCalls() { return false; }

void* operator new(std::size_t n) {
    Count();
    // malloc(0) may return null, which would be mistaken for exhaustion and throw.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); } // NOLINT
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

#else

bool testing_support::CountsMallocCalls() { return true; }

// glibc's own allocator, under the names it exports for a replacement to call. Every other entry
// point (operator new, strdup, a library's own calls) ends in one of the functions below.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*) noexcept;

void* malloc(std::size_t n) noexcept {
    Count();
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) noexcept {
    Count();
    return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) noexcept {
    Count();
    return __libc_realloc(p, n);
}
void* reallocarray(void* p, std::size_t count, std::size_t n) noexcept {
    Count();
    // Catches a product that would wrap: with 64-bit sizes, 2^61 items of 16 bytes multiply to 0.
    // The old block stays valid.
    if (n != 0 && count > static_cast<std::size_t>(-1) / n) return nullptr;
    return __libc_realloc(p, count * n);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t n) noexcept {
    Count();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept {
    Count();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
    Count();
    // A power of two shares no bit with its predecessor: 32 & 31 is 0, but 24 & 23 is 16, so 24 is
    // refused.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, n);
    // Null is accepted for zero bytes; on failure out stays untouched.
    if (!p && n) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t n) noexcept {
    Count();
    return __libc_memalign(4096, n);
}
} // extern "C"

#endif
