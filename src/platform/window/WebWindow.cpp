#ifdef __EMSCRIPTEN__
// The JavaScript inside EM_JS and EM_ASM is not C++: the formatter would break it (=== into == =).
// clang-format off
#include "platform/window/detail/WebWindow.h"

#include <SDL.h>
#include <emscripten.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/window/Screen.h"

// The page's visibility, heard straight from the document: SDL drops every handler registered
// through emscripten's event API when it makes its window anew (as a renderer may make it), and its
// own events would arrive only with the next frame, which a hidden page does not get.
EM_JS(void, zintor_watch_visibility, (void* window), {
    if (Module.zintorVisibility) document.removeEventListener('visibilitychange', Module.zintorVisibility);
    Module.zintorVisibility = function() { _zintor_page_hidden(window, document.hidden ? 1 : 0); };
    document.addEventListener('visibilitychange', Module.zintorVisibility);
    Module.zintorVisibility();
});

EM_JS(void, zintor_unwatch_visibility, (), {
    if (Module.zintorVisibility) document.removeEventListener('visibilitychange', Module.zintorVisibility);
    Module.zintorVisibility = null;
});

extern "C" EMSCRIPTEN_KEEPALIVE void zintor_page_hidden(void* window, int hidden) {
    static_cast<platform::WebWindow*>(window)->PageHidden(hidden != 0);
}

// The page's card over the game (a phone held sideways) and its safe-area insets (CSS pixels,
// which are the window's coordinates), heard from the page whenever they change.
EM_JS(void, zintor_watch_page, (void* window), {
    Module.zintorWindowReport = function(covered, insets) {
        if (insets) _zintor_page_insets(window, insets[0], insets[1], insets[2], insets[3]);
        _zintor_page_covered(window, covered ? 1 : 0);
    };
    if (typeof Module.zintorPageState === 'function') Module.zintorPageState();
});

EM_JS(void, zintor_unwatch_page, (), { Module.zintorWindowReport = null; });

extern "C" EMSCRIPTEN_KEEPALIVE void zintor_page_covered(void* window, int covered) {
    static_cast<platform::WebWindow*>(window)->PageCovered(covered != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void zintor_page_insets(void* window, float left, float top, float right, float bottom) {
    static_cast<platform::WebWindow*>(window)->PageInsets({left, top, right, bottom});
}

// For the page's tests: what the page shows, in the game's screen pixels: 0-3 the visible area
// (left, bottom, right, top), 4-5 the screen the game is laid out for (width, height).
extern "C" EMSCRIPTEN_KEEPALIVE double zintor_view(int what) {
    const platform::Screen::Area v = platform::Screen::Visible();
    const double values[6] = {v.min.x, v.min.y, v.max.x, v.max.y, static_cast<double>(platform::Screen::Width()),
                              static_cast<double>(platform::Screen::Height())};
    return what >= 0 && what < 6 ? values[what] : 0.0;
}

namespace platform {

std::unique_ptr<Window> Window::Create(const WindowOptions& options, EventPump& pump) {
    return std::make_unique<WebWindow>(options, pump);
}

WebWindow::WebWindow(const WindowOptions& options, EventPump& pump) {
    TakeSize(options);
    if (!Open(options)) {
        const std::string why = SDL_GetError();
        openError_ = why.empty() ? "no canvas" : why;
        Close();
    }
    pump.AddListener(*this);
    zintor_watch_visibility(this);
    zintor_watch_page(this);
}

WebWindow::~WebWindow() {
    zintor_unwatch_page();
    zintor_unwatch_visibility();
    Close();
}

bool WebWindow::Open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted_ = true;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width_,
                               height_, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    // Until the renderer lays its frames out (and maps touches with them), window coordinates are the
    // screen's.
    Screen::SetViewport(0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_), static_cast<float>(width_),
                        static_cast<float>(height_));
    if (options.fullscreen) SetFullscreen(true);
    return true;
}

void WebWindow::Close() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void WebWindow::PageHidden(bool hidden) {
    if (!hidden && this->hidden()) returning_ = true;
    SetHidden(hidden);
}

void WebWindow::WaitWhilePaused() {
    // The browser calls the next frame; nothing here may block. The frame after the page came back
    // ran the pause: from the next one on the game plays (behind its pause panel).
    if (!hidden()) returning_ = false;
}

void WebWindow::SetFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    else Log::Warning("Fullscreen cannot be switched {}: {}", on ? "on" : "off", SDL_GetError());
}

void WebWindow::OnEvent(const SDL_Event& e) {
    // The page reports its own changes; the window's size is the renderer's to follow.
    (void)e;
}

} // namespace platform
#endif
// clang-format on
