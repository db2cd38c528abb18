#pragma once
// The browser back end of Window: SDL's window on the page's canvas. Only in the WebAssembly build.
//
// The page's style sheet makes the canvas fill the viewport; the window is resizable and asks for
// the display's pixel density, so SDL keeps the canvas's drawing buffer at the viewport's size in
// device pixels through every resize (a rotation, the address bar coming and going). The renderer
// letterboxes the portrait screen inside it, as on the desktop.
//
// A hidden page (another tab, the phone's home screen) is a window in the background: Paused() is
// true from the page's visibilitychange until one frame after it shows again, so the engine runs
// its pause (Behaviour::OnApplicationPause, the pause panel drawn) even when the browser stopped
// the page's frames at once, and the time away never reaches the game clock. Focus alone does not
// pause: a page beside other windows keeps playing while it is on screen.
//
// The page tells the window what a phone's notch and rounded corners cover (its safe-area insets),
// and when it covers the game with its "turn your phone upright" card: Covered() while it shows.
#ifdef __EMSCRIPTEN__
#include "platform/window/EventPump.h"
#include "platform/window/Window.h"

namespace platform {

class WebWindow final : public Window, private EventPump::Listener {
public:
    WebWindow(const WindowOptions& options, EventPump& pump);
    ~WebWindow() override;

    bool Paused() const override { return isOpen() && (!inForeground() || returning_); }
    void WaitWhilePaused() override;
    bool isOpen() const override { return window_ != nullptr; }
    SDL_Window* sdlWindow() const override { return window_; }
    // Asks the browser for fullscreen (it grants it only during a tap or a key press).
    void SetFullscreen(bool on) override;

    SafeInsets safeInsets() const override { return insets_; }
    bool Covered() const override { return covered_; }

    // What the page's visibilitychange reports.
    void PageHidden(bool hidden);
    // What the page reports of its card over the game, and of the safe area.
    void PageCovered(bool covered) { covered_ = covered; }
    void PageInsets(SafeInsets insets) { insets_ = insets; }

private:
    bool Open(const WindowOptions& options);
    void Close();
    void OnEvent(const SDL_Event& e) override;

    SDL_Window* window_ = nullptr;
    bool videoStarted_ = false;
    bool returning_ = false; // shown again; the next frame is still the pause's
    bool covered_ = false;
    SafeInsets insets_;
};

} // namespace platform
#endif
