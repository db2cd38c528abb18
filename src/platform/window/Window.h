#pragma once
// The game's window: a portrait window (450x800 unless a size is given) that shows the screen
// letterboxed to its start-up aspect, whatever size the window takes. The screen (Screen) is that
// start-up, logical size. F11 toggles fullscreen (the display's size; F11 again gives the size
// back). While the window is minimised, hidden or has lost focus it is in the background: Paused()
// is true, so the frame loop neither advances time nor runs phases, and WaitWhilePaused() sleeps
// on events; focus listeners hear each change between background and foreground. A window that
// has only lost focus is still seen: the loop draws it again each time it wakes.
//
// The window follows its events through the event pump; add the pump to the engine first.
// Back ends: SdlDesktopWindow (a desktop window through SDL). Window::Create picks the build's.
//
// What a back end provides: Window::Create for its build (SdlDesktopWindow on the desktop,
// WebWindow for the page), an SDL window to draw into (sdlWindow), isOpen, SetFullscreen, and the
// background state (Paused, WaitWhilePaused, the focus listeners) fed from the event pump.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/loop/Subsystem.h"

struct SDL_Window;

namespace platform {

class EventPump;

// Edges of the window that something else covers (a phone's notch, rounded corners, the home bar),
// in window coordinates: what the game must keep clear of.
struct SafeInsets {
    float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
    bool operator==(const SafeInsets&) const = default;
};

struct WindowOptions {
    int width = 0, height = 0; // the screen size in pixels; 0: kDefaultWidth x kDefaultHeight
    bool fullscreen = false;
    std::string title = "Zintor";

    static constexpr int kDefaultWidth = 450, kDefaultHeight = 800;
};

class Window : public Subsystem {
public:
    // inForeground: false when the window goes to the background, true when it comes back.
    using FocusListener = std::function<void(bool inForeground)>;

    // The back end this build has. When no window can be opened it is there all the same, closed,
    // with the reason in openError().
    static std::unique_ptr<Window> Create(const WindowOptions& options, EventPump& pump);

    ~Window() override = default;
    const char* name() const override { return "window"; }
    bool Paused() const override { return isOpen() && !inForeground(); }
    // Only focus lost: the window is still on the screen and keeps its picture drawn.
    bool SeenWhilePaused() const override { return isOpen() && !minimized_ && !hidden_; }

    // Whether a window is showing, and why not.
    virtual bool isOpen() const = 0;
    const std::string& openError() const { return openError_; }
    // The SDL window that renderers draw into (null when closed).
    virtual SDL_Window* sdlWindow() const = 0;

    // The screen: the logical size the picture is letterboxed to, in pixels.
    int width() const { return width_; }
    int height() const { return height_; }

    bool minimized() const { return minimized_; }
    bool hidden() const { return hidden_; }
    bool focused() const { return focused_; }
    bool inForeground() const { return !minimized_ && !hidden_ && focused_; }

    // What the game's screen keeps clear of (nothing on the desktop).
    virtual SafeInsets safeInsets() const { return {}; }

    bool fullscreen() const { return fullscreen_; }
    virtual void SetFullscreen(bool on) = 0;
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }

    // Listeners are called in the order added. Returns an id for RemoveFocusListener, which is
    // safe to call from inside a listener.
    int AddFocusListener(FocusListener listener);
    void RemoveFocusListener(int id);

protected:
    Window() { focusListeners_.reserve(4); }

    // The window's size from the options (the default portrait size where they give none), as
    // the screen takes it.
    void TakeSize(const WindowOptions& options);

    // What the back ends report; a change between background and foreground reaches the focus
    // listeners.
    void SetMinimized(bool on) { Change(minimized_, on); }
    void SetHidden(bool on) { Change(hidden_, on); }
    void SetFocused(bool on) { Change(focused_, on); }

    int width_ = 0, height_ = 0;
    bool fullscreen_ = false;
    std::string openError_;

private:
    void Change(bool& flag, bool on);

    bool minimized_ = false, hidden_ = false, focused_ = true;
    std::vector<std::pair<int, FocusListener>> focusListeners_;
    int nextListenerId_ = 1;
};

} // namespace platform
