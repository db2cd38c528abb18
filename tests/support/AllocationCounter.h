#pragma once
// Counts heap allocations while a test asks for it. The test support library replaces the global
// operator new once for every test program (AllocationCounter.cpp); counting is off by default.
//
//   g_allocations = 0;
//   g_counting = true;
//   ... run steady frames ...
//   g_counting = false;
//   EXPECT_EQ(g_allocations, 0);
namespace testing_support {
extern long g_allocations;
extern bool g_counting;
} // namespace testing_support
