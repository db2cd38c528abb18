// Compiled into the page's allocation probe alone (the zintor_alloc target of the web build): a
// counting operator new, read by the browser test's figures between frames.
#include <emscripten.h>

#include <cstdlib>
#include <new>

namespace {
double g_allocations = 0;
} // namespace

void* operator new(std::size_t n) {
    g_allocations += 1;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    g_allocations += 1;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Every operator new since the program started.
extern "C" EMSCRIPTEN_KEEPALIVE double zintor_allocations() { return g_allocations; }
