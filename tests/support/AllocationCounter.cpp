/*
 * Backs global new and delete with malloc and free, tallying calls to new while g_counting is set.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace testing_support {
long g_allocations = 0;
bool g_counting = false;
} // namespace testing_support

void* operator new(std::size_t n) {
    if (testing_support::g_counting) ++testing_support::g_allocations;
    // malloc(0) may return null, which would throw here, so n = 0 asks for 1 byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); } // NOLINT
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
