#pragma once
// The frame's drawing: a Subsystem that draws the active scene in its Render phase.
//
// Modes:
// - Window: draws into the game's Window with a vsynced SDL renderer (without vsync it paces itself
//   to the display's refresh rate, 60 Hz when unknown). The screen is shown as large as it fits
//   inside the window's safe area, and the world goes on around it to the window's edges (the sky
//   of a tall phone above and below the screen), for windows from 9:21 to 3:4 (beyond that, black
//   bars). Screen::Visible says what shows; pointer positions are mapped onto the screen.
// - Offscreen: a software renderer drawing into a surface of the screen size (720x1280 unless a
//   size is given); the last frame can be read back and saved as PNG.
// - Headless: draws nothing (bounds and text metrics still work, they never need a device).
//
// A screenshot file asks for the last frame as PNG at shutdown, in any mode: the window and
// headless modes draw that frame once more offscreen for it. A draw recording (DrawRecorder) gets
// every frame's draws; a headless run that records draws each frame offscreen. When there is no open window to draw
// into, the renderer says so once in the log and goes on offscreen (with a screenshot file) or
// headless — or, for a run that only a window could end, refuses to start (RendererError). A
// screenshot that cannot be written makes the program's exit status 1.
//
// What a back end provides: the renderer has none to swap; it draws with SDL's renderer into the
// window's SDL window or into a software surface. A new target (another window kind) is reached
// through Window::sdlWindow, not by a second renderer.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <SDL_rect.h>
#include <glm/vec4.hpp>

#include "platform/core/Color.h"
#include "platform/loop/Subsystem.h"
#include "platform/render/DrawContext.h"
#include "platform/render/DrawRecorder.h"
#include "platform/window/Window.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace platform {

class Scene;
class Texture;
class Window;

class RendererError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class RenderMode : std::uint8_t { Window, Offscreen, Headless };

struct RendererOptions {
    RenderMode mode = RenderMode::Headless;
    int width = 0, height = 0; // 0: the window's size (450x800), 720x1280 offscreen and headless
    bool vsync = true;
    std::string screenshot; // PNG of the last frame, written at shutdown ("" for none)
    std::string recordDraws; // every frame's draws, written as they are sent ("" for none)
    // A run that only a window could end (no frame limit): with no display it is refused
    // (RendererError) instead of going on unseen.
    bool windowRequired = false;
    Color clearColor = Color::Black();
    // Consecutive draws of one texture and blend mode go to SDL as one call (the same picture);
    // off, every draw is a call of its own.
    bool batchDraws = true;
    // A window's SDL renderer is made on a worker thread (the graphics driver takes tens of
    // milliseconds to start) while the caller goes on: loading the scene, whose first frame's
    // pictures PrepareFirstFrame then decodes. FinishOpening must be called before anything else
    // touches the window or the renderer on the calling thread (the frame loop's events included).
    // Without threads, or when recording draws, it opens at once.
    bool openOnWorker = false;

    static constexpr int kWindowWidth = WindowOptions::kDefaultWidth, kWindowHeight = WindowOptions::kDefaultHeight;
    static constexpr int kOffscreenWidth = 720, kOffscreenHeight = 1280;

    // From the command line: --headless draws nothing while it runs (with --screenshot the last
    // frame is drawn once, offscreen, at shutdown), otherwise a window.
    static RendererOptions FromCommandLine(bool headless, const std::string& screenshot, int width, int height);
};

class Renderer final : public Subsystem {
public:
    // Window mode draws into `window` (the screen is its size); the other modes set Screen's size.
    explicit Renderer(RendererOptions options, Window* window = nullptr);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    const char* name() const override { return "renderer"; }
    // Waits for a renderer being made on a worker (openOnWorker) and finishes setting it up: the
    // mode falls back, or a window-only run is refused (RendererError), as it would have at
    // construction. Nothing happens when it is open already. Call it on the constructing thread.
    void FinishOpening();
    // While the renderer opens on a worker: decodes, on a few threads, the pictures the scene's
    // first frame will draw, so that the frame only has to upload them. Pictures decoded here that
    // the first frame does not draw give their pixels back after it.
    void PrepareFirstFrame(Scene& scene);
    void Render(Scene& scene) override;
    void Shutdown(Scene& scene) override;

    // The mode in use (after any fallback) and the screen size in pixels.
    RenderMode mode() const { return mode_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const RendererOptions& options() const { return options_; }
    void SetClearColor(Color c) { options_.clearColor = c; }

    // The SDL renderer in use (none when headless).
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    // A window whose renderer has no vsync paces its frames itself, one per display refresh (60 a
    // second when the display does not say), so it never spins a core; 0 when it does not pace.
    double pacedFramePeriod() const { return pacedPeriod_; }
    // Offscreen: the last frame drawn (ARGB8888, width x height); nullptr in the other modes.
    SDL_Surface* frame() const { return surface_; }
    // A pixel of the last offscreen frame, (0, 0) at the top-left; transparent black outside.
    Color PixelAt(int x, int y) const;
    // Writes the last frame (offscreen) or draws `scene` once offscreen and writes that. Returns
    // false (and logs why) when the file cannot be written.
    bool SaveScreenshot(Scene& scene, const std::filesystem::path& file);

    // SDL_RenderGeometry calls of the last frame drawn.
    int drawCalls() const { return drawCalls_; }

    // Draws the scene's lists into any SDL renderer of the given size, the draws waiting in `batch`
    // (one made for the frame when none is given), the screen at `screen` in it (the whole of it
    // when its size is 0: see DrawContext). Returns the SDL_RenderGeometry calls it made.
    static int DrawScene(Scene& scene, SDL_Renderer* renderer, std::uint64_t device, int width, int height, Color clear,
                         DrawBatch* batch = nullptr, DrawRecorder* recorder = nullptr, glm::vec4 screen = glm::vec4(0.f));

    // Where a window's frame goes: the part of the output drawn in (the rest black) and the screen
    // inside it, both in output pixels. Screen `w` x `h` in an output of `outW` x `outH` pixels
    // whose safe area leaves `insets` (in output pixels) uncovered.
    struct Layout {
        SDL_Rect drawn{0, 0, 0, 0}; // x, y from the top-left, width, height
        glm::vec4 screen{0.f}; // x, y within `drawn`, width, height
        bool operator==(const Layout& o) const {
            return drawn.x == o.drawn.x && drawn.y == o.drawn.y && drawn.w == o.drawn.w && drawn.h == o.drawn.h &&
                screen == o.screen;
        }
    };
    static Layout LayOut(int w, int h, int outW, int outH, SafeInsets insets);
    // The screen may be shown inside windows from 9:21 to 3:4 (width:height) without bars.
    static constexpr float kNarrowestAspect = 9.f / 21.f, kWidestAspect = 3.f / 4.f;

private:
    // The constructor's work after the SDL renderer is made (or was not): fallbacks, the recorder.
    void Open();
    // SDL's renderer for the window (accelerated, else software); false with the reason kept.
    bool CreateWindowRenderer(bool onWorker);
    bool OpenWindow();
    // The pictures the scene's first frame draws, listed by drawing it into nothing; with a
    // renderer, its texts are drawn into pictures as they are met (and recorded).
    std::vector<const Texture*> FirstFrameTextures(Scene& scene, SDL_Renderer* renderer);
    void LetGoOfDecodedAhead();
    void WaitForNextFrame();
    // The window's layout for this frame, told to Screen when it changes.
    void FollowWindow();
    static constexpr int kDefaultRefreshRate = 60;
    // Pictures of two megabytes or more (only the title: the sticks' shared picture, out of sight
    // in the menus, is just over one) that have not been drawn for three seconds of frames are
    // given back by the renderer.
    static constexpr std::uint64_t kIdlePictureFrames = 180;
    static constexpr std::size_t kIdlePictureBytes = std::size_t{2} << 20;
    bool OpenOffscreen();
    void CloseDevice();

    RendererOptions options_;
    RenderMode mode_ = RenderMode::Headless;
    int width_ = 0, height_ = 0;
    Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::uint64_t device_ = 0;
    bool screenshotDone_ = false;
    bool prefetched_ = false; // the first frame's pictures were decoded together
    std::thread opening_; // making the window's SDL renderer (openOnWorker)
    std::string createError_; // why the worker could not make it
    std::vector<const Texture*> decodedAhead_; // by PrepareFirstFrame, until the first frame is drawn
    DrawBatch batch_; // the draws waiting to go to SDL, kept from frame to frame
    std::unique_ptr<DrawRecorder> recorder_;
    int drawCalls_ = 0;
    Layout layout_; // the window's, as last drawn
    double pacedPeriod_ = 0.0; // seconds per frame when pacing, else 0
    std::chrono::steady_clock::time_point nextFrame_; // when the next paced frame may be shown
};

// Draws a scene once into an offscreen frame of width x height and writes it as PNG: for tests,
// tools and contact sheets. The screen size is width x height while it draws and is put back after.
// Returns false (and logs why) when the frame cannot be drawn or the file written.
bool RenderSceneToPng(Scene& scene, const std::filesystem::path& file, int width = RendererOptions::kOffscreenWidth,
                      int height = RendererOptions::kOffscreenHeight, Color clear = Color::Black());

} // namespace platform
