#include "platform/window/detail/SdlDesktopWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/window/Screen.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

std::unique_ptr<Window> Window::Create(const WindowOptions& options, EventPump& pump) {
    return std::make_unique<SdlDesktopWindow>(options, pump);
}

SdlDesktopWindow::SdlDesktopWindow(const WindowOptions& options, EventPump& pump) {
    TakeSize(options);
    if (!Open(options)) {
        const std::string why = SDL_GetError();
        openError_ = why.empty() ? "no display" : why;
        Close();
    }
    pump.AddListener(*this);
}

SdlDesktopWindow::~SdlDesktopWindow() { Close(); }

bool SdlDesktopWindow::Open(const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted_ = true;
    // With no display SDL falls back to drivers whose windows nobody sees.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_SetError("no display");
        return false;
    }
    // A portrait window taller than the desktop starts smaller, at the same aspect.
    int ww = width_, wh = height_;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && wh > usable.h * 9 / 10) {
        const float f = static_cast<float>(usable.h) * 0.9f / static_cast<float>(wh);
        ww = std::max(1, static_cast<int>(std::lround(ww * f)));
        wh = std::max(1, static_cast<int>(std::lround(wh * f)));
    }
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    // Fullscreen from the start is switched on at the first frame: a renderer made for the window
    // meanwhile may make SDL create it anew, at the place and size it was made with.
    fullscreenAtStart_ = options.fullscreen;
    // Until a renderer lays its frames out in the window (and maps the pointer with them), window
    // coordinates are the screen's.
    Screen::SetViewport(0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_), static_cast<float>(width_),
                        static_cast<float>(height_));
    SDL_SetWindowMinimumSize(window_, std::max(1, width_ / 5), std::max(1, height_ / 5));
    return true;
}

void SdlDesktopWindow::Close() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

bool SdlDesktopWindow::WindowManagerRuns() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // An EWMH window manager announces itself with a window on the root window.
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
        type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
#else
    return true;
#endif
}

void SdlDesktopWindow::SetFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (on && !WindowManagerRuns()) {
        // Nobody would act on the request: the window covers the display itself.
        SDL_Rect display;
        const int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
        if (SDL_GetDisplayBounds(index, &display) != 0) {
            Log::Warning("Fullscreen cannot be switched on: {}", SDL_GetError());
            return;
        }
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
        SDL_RaiseWindow(window_);
        coversDisplay_ = true;
        fullscreen_ = true;
        return;
    }
    if (!on && coversDisplay_) {
        // Likewise back, to the place and size it had.
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
        coversDisplay_ = false;
        fullscreen_ = false;
        return;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    else Log::Warning("Fullscreen cannot be switched {}: {}", on ? "on" : "off", SDL_GetError());
}

void SdlDesktopWindow::WaitWhilePaused() {
    // Wakes on the next event without taking it; the pump hands it out next frame.
    if (Paused()) SDL_WaitEventTimeout(nullptr, 250);
}

void SdlDesktopWindow::EventsBegin() {
    if (!fullscreenAtStart_) return;
    fullscreenAtStart_ = false;
    SetFullscreen(true);
}

void SdlDesktopWindow::OnEvent(const SDL_Event& e) {
    if (!window_) return;
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window_)) {
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: SetMinimized(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: SetMinimized(false); break;
        case SDL_WINDOWEVENT_HIDDEN: SetHidden(true); break;
        case SDL_WINDOWEVENT_SHOWN: SetHidden(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocused(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SetFocused(false); break;
        default: break;
        }
    } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) {
        ToggleFullscreen();
    }
}

} // namespace platform
