// Linked into the benchmark's copy of the program (zintor_timed) with -Wl,--wrap=SDL_RenderPresent:
// the first frame the window presents prints "first-present-ns <CLOCK_REALTIME ns>" to stderr, so
// the benchmark can time launch -> first picture on screen without touching the game's code.
#include <SDL.h>

#include <cstdio>
#include <ctime>

extern "C" void __real_SDL_RenderPresent(SDL_Renderer* renderer);

extern "C" void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
    __real_SDL_RenderPresent(renderer);
    static bool reported = false;
    if (reported) return;
    reported = true;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::fprintf(stderr, "first-present-ns %lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}
