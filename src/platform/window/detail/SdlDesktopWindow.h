#pragma once
// The desktop back end of Window: an SDL window on the desktop's video driver (X11, Wayland, or
// SDL's dummy driver in tests).
//
// Fullscreen is the desktop's size (no video mode change). Where a window manager runs it is
// asked for it, and restores the window itself; with none (a bare X server, as under Xvfb) the
// window covers the display itself and is put back to the size and place it had.
#include "platform/window/EventPump.h"
#include "platform/window/Window.h"

namespace platform {

class SdlDesktopWindow final : public Window, private EventPump::Listener {
public:
    // Takes SDL's video subsystem while the window is open; a window that cannot be opened
    // leaves the reason in openError() and the screen at the asked size.
    SdlDesktopWindow(const WindowOptions& options, EventPump& pump);
    ~SdlDesktopWindow() override;

    bool isOpen() const override { return window_ != nullptr; }
    SDL_Window* sdlWindow() const override { return window_; }
    void SetFullscreen(bool on) override;
    void WaitWhilePaused() override;

private:
    bool Open(const WindowOptions& options);
    void Close();
    void EventsBegin() override;
    void OnEvent(const SDL_Event& e) override;
    bool WindowManagerRuns() const;

    SDL_Window* window_ = nullptr;
    bool videoStarted_ = false;
    // Fullscreen without a window manager: the window's own place and size to go back to.
    bool coversDisplay_ = false;
    bool fullscreenAtStart_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
};

} // namespace platform
