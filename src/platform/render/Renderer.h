#pragma once
// The frame's drawing: a Subsystem that draws the active scene in its Render phase.
//
// Modes:
// - Window: a resizable portrait window (450x800 unless a size is given) with a vsynced SDL
//   renderer. The picture is letterboxed to the start-up aspect (SDL_RenderSetLogicalSize) and the
//   game's screen is that start-up (logical) size whatever the window's size. F11 toggles
//   fullscreen. While the window is minimised, hidden or has lost focus, Paused() is true and
//   WaitWhilePaused() sleeps on window events.
// - Offscreen: a software renderer drawing into a surface of the screen size (720x1280 unless a
//   size is given); the last frame can be read back and saved as PNG.
// - Headless: draws nothing (bounds and text metrics still work, they never need a device).
//
// A screenshot file asks for the last frame as PNG at shutdown, in any mode: the window and
// headless modes draw that frame once more offscreen for it. When no window can be opened the
// renderer says so once in the log and goes on offscreen (with a screenshot file) or headless.
//
// Window events (resize, focus, minimising, F11) come from the SDL input back end's raw events,
// so the program creates SdlInput first and hands it over; without one the window polls SDL itself.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/loop/Subsystem.h"
#include "platform/core/Color.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
union SDL_Event;

namespace platform {

class Scene;
class SdlInput;

enum class RenderMode : std::uint8_t { Window, Offscreen, Headless };

struct RendererOptions {
    RenderMode mode = RenderMode::Headless;
    int width = 0, height = 0; // 0: 450x800 for the window, 720x1280 offscreen and headless
    bool fullscreen = false;
    bool vsync = true;
    std::string screenshot; // PNG of the last frame, written at shutdown ("" for none)
    std::string title = "Zintor";
    Color clearColor = Color::Black();

    static constexpr int kWindowWidth = 450, kWindowHeight = 800;
    static constexpr int kOffscreenWidth = 720, kOffscreenHeight = 1280;

    // From the command line: --headless draws nothing while it runs (with --screenshot the last
    // frame is drawn once, offscreen, at shutdown), otherwise a window.
    static RendererOptions FromCommandLine(bool headless, const std::string& screenshot, int width, int height,
                                           bool fullscreen);
};

class Renderer final : public Subsystem {
public:
    // Sets Screen's size. `input` delivers the window's events (may be null).
    explicit Renderer(RendererOptions options, SdlInput* input = nullptr);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    const char* name() const override { return "renderer"; }
    void PumpEvents(Scene& scene) override;
    void Render(Scene& scene) override;
    void Shutdown(Scene& scene) override;
    bool Paused() const override;
    void WaitWhilePaused() override;

    // The mode in use (after any fallback) and the screen size in pixels.
    RenderMode mode() const { return mode_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const RendererOptions& options() const { return options_; }
    void SetClearColor(Color c) { options_.clearColor = c; }

    // The window (window mode only) and the SDL renderer in use (none when headless).
    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    // Offscreen: the last frame drawn (ARGB8888, width x height); nullptr in the other modes.
    SDL_Surface* frame() const { return surface_; }
    // A pixel of the last offscreen frame, (0, 0) at the top-left; transparent black outside.
    Color PixelAt(int x, int y) const;
    // Writes the last frame (offscreen) or draws `scene` once offscreen and writes that. Returns
    // false (and logs why) when the file cannot be written.
    bool SaveScreenshot(Scene& scene, const std::filesystem::path& file);

    // Window state, as the window's events left it.
    bool minimized() const { return minimized_; }
    bool focused() const { return focused_; }
    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    // A window event (the SDL input back end forwards every event here).
    void HandleEvent(const SDL_Event& e);

    // Draws the scene's lists into any SDL renderer of the given size.
    static void DrawScene(Scene& scene, SDL_Renderer* renderer, std::uint64_t device, int width, int height,
                          Color clear);

private:
    bool OpenWindow();
    bool OpenOffscreen();
    void CloseDevice();

    RendererOptions options_;
    RenderMode mode_ = RenderMode::Headless;
    int width_ = 0, height_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::uint64_t device_ = 0;
    bool videoStarted_ = false;
    bool minimized_ = false, hidden_ = false, focused_ = true, fullscreen_ = false;
    SdlInput* input_ = nullptr;
    int listenerId_ = 0;
    std::shared_ptr<Renderer*> self_; // what the input listener reaches us through
    bool screenshotDone_ = false;
    bool prefetched_ = false; // the first frame's pictures were decoded together
};

// Draws a scene once into an offscreen frame of width x height and writes it as PNG: for tests,
// tools and contact sheets. The screen size is width x height while it draws and is put back after.
// Returns false (and logs why) when the frame cannot be drawn or the file written.
bool RenderSceneToPng(Scene& scene, const std::filesystem::path& file, int width = RendererOptions::kOffscreenWidth,
                      int height = RendererOptions::kOffscreenHeight, Color clear = Color::Black());

} // namespace platform
