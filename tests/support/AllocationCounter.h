#pragma once
// Counts heap calls while a test asks for it. The test support library replaces the C allocator's
// entry points (malloc, calloc, realloc, reallocarray and the aligned ones) once for every test
// program (AllocationCounter.cpp), so what any library asks of the heap counts, not only operator
// new; counting is off by default.
//
//   g_allocations = 0;
//   g_counting = true;
//   ... run steady frames ...
//   g_counting = false;
//   EXPECT_EQ(g_allocations, 0);
//
// g_allocations counts the game's calls: those made on the program's main thread (the one the tests
// and the frame loop run on) outside a device's driver. The driver's own calls there (drawing,
// presenting, mixing: see platform::DriverCall) are counted apart in g_driverAllocations, and
// calls from other threads (a driver's threads, decoding helpers) in g_otherThreadAllocations.
//
// Under the address sanitizer the sanitizer owns the allocator; only operator new is counted then.
#include <atomic>

namespace testing_support {
extern long g_allocations;
extern bool g_counting;
extern long g_driverAllocations;
extern std::atomic<long> g_otherThreadAllocations;
// True when the counts above are taken at the C allocator (false: at operator new alone).
bool CountsMallocCalls();
} // namespace testing_support
