#include "platform/render/detail/SdlTextShaper.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <hb.h>
#include <pthread.h>

// The text shaper's buffer, kept. SDL_ttf shapes every text it measures or draws with HarfBuzz, in
// a buffer it creates and destroys around each call: three heap calls each time, and no way to
// hand it one. These two take the place of HarfBuzz's own for SDL_ttf (the program's definitions
// come first): the frame thread's first buffer is kept and handed out again, emptied as new, while
// it is not in use; any other buffer is HarfBuzz's as before. (The browser build's SDL_ttf does not
// shape with HarfBuzz.)
namespace {
struct KeptShaperBuffer {
    hb_buffer_t* (*create)() = nullptr;
    void (*destroy)(hb_buffer_t*) = nullptr;
    void (*reset)(hb_buffer_t*) = nullptr;
    hb_buffer_t* buffer = nullptr;
    bool inUse = false;
    pthread_t owner{};

    KeptShaperBuffer() {
        create = reinterpret_cast<hb_buffer_t* (*)()>(dlsym(RTLD_NEXT, "hb_buffer_create"));
        destroy = reinterpret_cast<void (*)(hb_buffer_t*)>(dlsym(RTLD_NEXT, "hb_buffer_destroy"));
        reset = reinterpret_cast<void (*)(hb_buffer_t*)>(dlsym(RTLD_NEXT, "hb_buffer_reset"));
    }
};
KeptShaperBuffer& Kept() {
    static KeptShaperBuffer* kept = new KeptShaperBuffer; // to the process's end: SDL_ttf may shape until then
    return *kept;
}
} // namespace

extern "C" hb_buffer_t* hb_buffer_create() {
    KeptShaperBuffer& k = Kept();
    if (!k.create) return nullptr;
    if (!k.buffer) {
        k.buffer = k.create();
        k.owner = pthread_self();
    }
    if (k.buffer && !k.inUse && pthread_equal(k.owner, pthread_self())) {
        k.inUse = true;
        return k.buffer;
    }
    return k.create();
}

extern "C" void hb_buffer_destroy(hb_buffer_t* buffer) {
    KeptShaperBuffer& k = Kept();
    if (buffer && buffer == k.buffer) {
        if (k.reset) k.reset(buffer); // empty and as new; its arrays stay
        k.inUse = false;
        return;
    }
    if (k.destroy) k.destroy(buffer);
}
#endif

namespace platform {
void KeepTextShaperBuffer() {}
} // namespace platform
