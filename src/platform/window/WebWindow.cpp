#ifdef __EMSCRIPTEN__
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
}

WebWindow::~WebWindow() {
    zintor_unwatch_visibility();
    Close();
}

bool WebWindow::Open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted_ = true;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width_,
                               height_, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    // The renderer letterboxes to the screen's size and maps touches onto it.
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
    if (!window_ || e.type != SDL_WINDOWEVENT || e.window.windowID != SDL_GetWindowID(window_)) return;
    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        // The logical size stays; SDL keeps delivering events in it.
        Screen::SetViewport(0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_),
                            static_cast<float>(width_), static_cast<float>(height_));
}

} // namespace platform
#endif
