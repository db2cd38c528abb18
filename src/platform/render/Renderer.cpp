#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/DriverCall.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/RenderService.h"
#include "platform/render/Texture.h"
#include "platform/window/Screen.h"

namespace platform {
namespace {

// Writes a PNG; false (with SDL's error set) unless every byte reached the file, its closing
// included: a full disk shows only when the buffered end of the file is written.
bool SavePng(SDL_Surface* surface, const std::filesystem::path& file) {
    SDL_RWops* out = SDL_RWFromFile(file.string().c_str(), "wb");
    if (!out) return false;
    const bool written = IMG_SavePNG_RW(surface, out, 0) == 0;
    const bool closed = SDL_RWclose(out) == 0;
    if (written && !closed) SDL_SetError("the file could not be completed");
    return written && closed;
}

const char* ModeName(RenderMode m) {
    switch (m) {
    case RenderMode::Window: return "window";
    case RenderMode::Offscreen: return "offscreen";
    case RenderMode::Headless: return "headless";
    }
    return "?";
}
} // namespace

RendererOptions RendererOptions::FromCommandLine(bool headless, const std::string& screenshot, int width, int height) {
    RendererOptions o;
    // Headless runs draw nothing while they play; a screenshot file gets the last frame, drawn once
    // offscreen at shutdown, so long bot runs stay as fast as the CPU allows.
    o.mode = headless ? RenderMode::Headless : RenderMode::Window;
    o.width = width;
    o.height = height;
    o.screenshot = screenshot;
    return o;
}

Renderer::Renderer(RendererOptions options, Window* window)
    : options_(std::move(options)), window_(window), batch_(options_.batchDraws) {
    mode_ = options_.mode;
    const bool recording = !options_.recordDraws.empty();
    if (mode_ == RenderMode::Headless && recording) mode_ = RenderMode::Offscreen;
    if (mode_ == RenderMode::Window && window_ && window_->isOpen()) {
        width_ = window_->width();
        height_ = window_->height();
    } else {
        const bool inWindow = mode_ == RenderMode::Window;
        width_ = options_.width > 0 ? options_.width
            : inWindow              ? RendererOptions::kWindowWidth
                                    : RendererOptions::kOffscreenWidth;
        height_ = options_.height > 0 ? options_.height
            : inWindow                ? RendererOptions::kWindowHeight
                                      : RendererOptions::kOffscreenHeight;
        Screen::SetSize(width_, height_);
        width_ = Screen::Width();
        height_ = Screen::Height();
    }

    if (mode_ == RenderMode::Window && options_.openOnWorker && !recording && window_ && window_->isOpen()) {
        try {
            // Only SDL's renderer is made there; the rest is set up by FinishOpening, here.
            opening_ = std::thread([this] { (void)CreateWindowRenderer(true); });
            return;
        } catch (const std::system_error&) {
            // No threads to be had: it opens now.
        }
    }
    Open();
}

void Renderer::FinishOpening() {
    if (!opening_.joinable()) return;
    opening_.join();
    Open();
}

void Renderer::Open() {
    const bool recording = !options_.recordDraws.empty();
    if (mode_ == RenderMode::Window && !OpenWindow()) {
        std::string why = window_ ? window_->openError() : "no window to draw into";
        if (why.empty()) why = createError_;
        if (why.empty()) why = SDL_GetError();
        CloseDevice();
        if (options_.windowRequired) {
            throw RendererError("no window can be opened (" + (why.empty() ? std::string("no display") : why) +
                                "); to run without one, use --headless or give --frames");
        }
        mode_ = options_.screenshot.empty() && !recording ? RenderMode::Headless : RenderMode::Offscreen;
        Log::Logger().warn("No window can be opened ({}); going on {}.", why.empty() ? "no display" : why,
                           mode_ == RenderMode::Offscreen ? "offscreen, for the screenshot" : "without drawing");
    }
    if (mode_ == RenderMode::Offscreen && !OpenOffscreen()) {
        Log::Logger().error("The offscreen frame cannot be made ({}); going on without drawing.", SDL_GetError());
        CloseDevice();
        mode_ = RenderMode::Headless;
    }
    if (recording && renderer_) {
        recorder_ = std::make_unique<DrawRecorder>(options_.recordDraws, width_, height_);
        if (!recorder_->ok()) {
            CloseDevice();
            throw RendererError("the draw recording '" + options_.recordDraws + "' cannot be written");
        }
    }
    Log::Debug("Renderer: {} at {}x{}", ModeName(mode_), width_, height_);
}

Renderer::~Renderer() {
    if (opening_.joinable()) opening_.join();
    CloseDevice();
}

bool Renderer::CreateWindowRenderer(bool onWorker) {
    SDL_Window* w = window_->sdlWindow();
    renderer_ = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!renderer_) renderer_ = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        const char* why = SDL_GetError(); // SDL keeps its errors per thread
        createError_ = why ? why : "";
        return false;
    }
    // The drawing thread makes the driver's context its own at the renderer's first call.
    if (onWorker && SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(w, nullptr);
    return true;
}

bool Renderer::OpenWindow() {
    if (!window_ || !window_->isOpen()) return false;
    SDL_Window* w = window_->sdlWindow();
    // A renderer already here was made on the worker. A driver whose context cannot move to the
    // drawing thread fails its first call here: it is then made again on this thread, as is one
    // the worker could not make.
    if (renderer_ && (SDL_RenderClear(renderer_) != 0 || SDL_RenderFlush(renderer_) != 0)) {
        Log::Debug("Renderer: the renderer made on a worker cannot draw here ({}); making it again", SDL_GetError());
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (!renderer_ && !CreateWindowRenderer(false)) return false;
    // The frame is laid out in the output's own pixels (FollowWindow), which also maps the pointer.
    device_ = RenderDevices::Add(renderer_);
    FollowWindow();
    // Without vsync (a driver that refuses it, or SDL's software renderer, which takes the request
    // but never waits for the display) presenting returns at once: the window waits out the rest
    // of each display refresh itself.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 &&
        ((info.flags & SDL_RENDERER_PRESENTVSYNC) == 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0)) {
        SDL_DisplayMode display{};
        const int index = SDL_GetWindowDisplayIndex(w);
        const int hz = index >= 0 && SDL_GetCurrentDisplayMode(index, &display) == 0 && display.refresh_rate > 0
            ? display.refresh_rate
            : kDefaultRefreshRate;
        pacedPeriod_ = 1.0 / hz;
        nextFrame_ = std::chrono::steady_clock::now();
        Log::Debug("Renderer: no vsync; pacing frames to {} Hz", hz);
    }
    return true;
}

Renderer::Layout Renderer::LayOut(int w, int h, int outW, int outH, SafeInsets in) {
    Layout l;
    if (w <= 0 || h <= 0 || outW <= 0 || outH <= 0) return l;
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float ow = static_cast<float>(outW), oh = static_cast<float>(outH);
    // The screen: as large as it fits inside the safe area, in the middle of it.
    const float sx = std::max(0.f, in.left), sy = std::max(0.f, in.top);
    const float sw = std::max(1.f, ow - sx - std::max(0.f, in.right)), sh = std::max(1.f, oh - sy - std::max(0.f, in.bottom));
    const float scale = std::min(sw / W, sh / H);
    const float dw = W * scale, dh = H * scale;
    const float dx = sx + (sw - dw) * 0.5f, dy = sy + (sh - dh) * 0.5f;
    // What is drawn: the output, no wider than 3:4 nor narrower than 9:21, around the screen.
    const float vw = std::min(ow, std::max(dw, oh * kWidestAspect));
    const float vh = std::min(oh, std::max(dh, ow / kNarrowestAspect));
    const float vx = std::clamp(dx + dw * 0.5f - vw * 0.5f, 0.f, ow - vw);
    const float vy = std::clamp(dy + dh * 0.5f - vh * 0.5f, 0.f, oh - vh);
    l.drawn = {static_cast<int>(std::lround(vx)), static_cast<int>(std::lround(vy)), static_cast<int>(std::lround(vw)),
               static_cast<int>(std::lround(vh))};
    l.screen = {dx - static_cast<float>(l.drawn.x), dy - static_cast<float>(l.drawn.y), dw, dh};
    return l;
}

void Renderer::FollowWindow() {
    if (!window_ || !renderer_) return;
    int outW = 0, outH = 0, winW = 0, winH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0) return;
    SDL_GetWindowSize(window_->sdlWindow(), &winW, &winH);
    if (winW <= 0 || winH <= 0) winW = outW, winH = outH;
    // Window coordinates -> output pixels (a high-density display has several per coordinate).
    const float kx = static_cast<float>(outW) / static_cast<float>(winW);
    const float ky = static_cast<float>(outH) / static_cast<float>(winH);
    SafeInsets in = window_->safeInsets();
    in = {in.left * kx, in.top * ky, in.right * kx, in.bottom * ky};
    const Layout l = LayOut(width_, height_, outW, outH, in);
    if (l == layout_) return;
    layout_ = l;
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    const float px = l.screen.z / W; // output pixels per screen pixel
    // Pointer positions come in window coordinates.
    Screen::SetViewport((static_cast<float>(l.drawn.x) + l.screen.x) / kx, (static_cast<float>(l.drawn.y) + l.screen.y) / ky,
                        l.screen.z / kx, l.screen.w / ky, static_cast<float>(winW), static_cast<float>(winH));
    // What shows around the screen, in screen pixels (y up).
    const float left = -l.screen.x / px, right = (static_cast<float>(l.drawn.w) - l.screen.x) / px;
    const float top = H + l.screen.y / px, bottom = H - (static_cast<float>(l.drawn.h) - l.screen.y) / px;
    Screen::SetVisible({{left, bottom}, {right, top}});
}

void Renderer::WaitForNextFrame() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pacedPeriod_));
    nextFrame_ += period;
    const Clock::time_point now = Clock::now();
    // A frame that ran late starts the count again rather than hurrying the ones after it.
    if (nextFrame_ < now - period) nextFrame_ = now;
    else std::this_thread::sleep_until(nextFrame_);
}

bool Renderer::OpenOffscreen() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return false;
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) return false;
    device_ = RenderDevices::Add(renderer_);
    return true;
}

void Renderer::CloseDevice() {
    if (device_) RenderDevices::Remove(device_);
    device_ = 0;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

int Renderer::DrawScene(Scene& scene, SDL_Renderer* renderer, std::uint64_t device, int width, int height, Color clear,
                        DrawBatch* batch, DrawRecorder* recorder, glm::vec4 screen) {
    // Bars around the picture when the output is not exactly the picture's size.
    int outW = width, outH = height;
    float sx = 1.f, sy = 1.f;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    SDL_RenderGetScale(renderer, &sx, &sy);
    const bool letterboxed = std::lround(width * sx) != outW || std::lround(height * sy) != outH;
    DrawContext ctx(renderer, device, width, height, Camera::Main(), batch, screen);
    ctx.RecordInto(recorder);
    ctx.ClearBeforeFirstDraw(clear, letterboxed);
    if (ctx.BeginCoverPass()) {
        scene.Service<RenderService>().Draw(ctx);
        ctx.EndCoverPass();
    }
    scene.Service<RenderService>().Draw(ctx);
    ctx.Finish();
    return ctx.drawCalls();
}

void Renderer::PrepareFirstFrame(Scene& scene) {
    if (!opening_.joinable() || prefetched_ || !decodedAhead_.empty()) return;
    // Only the sprites' pictures are listed: no renderer draws texts yet.
    Texture::DecodeTogether(FirstFrameTextures(scene, nullptr), [&](const Texture& t) { decodedAhead_.push_back(&t); });
}

std::vector<const Texture*> Renderer::FirstFrameTextures(Scene& scene, SDL_Renderer* renderer) {
    std::vector<const Texture*> textures;
    DrawContext collect(renderer, renderer ? device_ : 0, width_, height_, Camera::Main());
    collect.CollectTexturesInto(&textures);
    if (renderer) collect.RecordInto(recorder_.get()); // texts are drawn into pictures as they are met
    scene.Service<RenderService>().Draw(collect);
    return textures;
}

void Renderer::LetGoOfDecodedAhead() {
    // Pictures decoded ahead that the first frame did not draw are decoded again when they show.
    for (const Texture* t : decodedAhead_)
        if (!t->heldByRenderer()) t->ReleaseDecoded();
    decodedAhead_.clear();
}

void Renderer::Render(Scene& scene) {
    FinishOpening();
    if (!renderer_) {
        LetGoOfDecodedAhead();
        return;
    }
    if (!prefetched_) {
        // The first frame's pictures are decoded together, not one after another as they are drawn.
        prefetched_ = true;
        const std::vector<const Texture*> textures = FirstFrameTextures(scene, renderer_);
        DrawContext ctx(renderer_, device_, width_, height_, Camera::Main());
        ctx.RecordInto(recorder_.get());
        Texture::DecodeTogether(textures, [&](const Texture& t) { (void)t.Acquire(ctx); });
        // What was decoded ahead goes to the renderer as it is drawn, below.
    }
    if (recorder_) recorder_->BeginFrame();
    if (mode_ == RenderMode::Window) {
        // Into the part of the window the layout draws in, the screen where it puts it.
        FollowWindow();
        const SDL_Rect& d = layout_.drawn;
        SDL_RenderSetViewport(renderer_, &d);
        drawCalls_ = DrawScene(scene, renderer_, device_, d.w, d.h, options_.clearColor, &batch_, recorder_.get(), layout_.screen);
    } else {
        drawCalls_ = DrawScene(scene, renderer_, device_, width_, height_, options_.clearColor, &batch_, recorder_.get());
    }
    if (recorder_) recorder_->Present();
    if (mode_ == RenderMode::Window) {
        {
            const DriverCall driver;
            SDL_RenderPresent(renderer_);
        }
        if (pacedPeriod_ > 0.0) WaitForNextFrame();
    } else {
        const DriverCall driver;
        SDL_RenderFlush(renderer_);
    }
    if (!decodedAhead_.empty()) LetGoOfDecodedAhead();
    // A large picture out of sight for a few seconds (the title during a run) is given back, to
    // be decoded again when it shows.
    Texture::EndFrame();
    Texture::LetGoOfIdle(kIdlePictureFrames, kIdlePictureBytes);
}

void Renderer::Shutdown(Scene& scene) {
    // A run that ends before its first frame (a scene that cannot be loaded) leaves the renderer
    // unopened: it is only closed.
    if (opening_.joinable()) opening_.join();
    if (recorder_ && !recorder_->Close()) {
        Log::Logger().error("The draw recording '{}' could not be written in full", options_.recordDraws);
        Application::ReportFailure(1);
    }
    if (!options_.screenshot.empty() && !screenshotDone_) {
        screenshotDone_ = true;
        if (!SaveScreenshot(scene, options_.screenshot)) Application::ReportFailure(1);
    }
}

Color Renderer::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color::Clear();
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
    Uint8 r, g, b, a;
    SDL_GetRGBA(row[x], surface_->format, &r, &g, &b, &a);
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

bool Renderer::SaveScreenshot(Scene& scene, const std::filesystem::path& file) {
    if (mode_ == RenderMode::Offscreen && surface_) {
        if (!SavePng(surface_, file)) {
            Log::Logger().error("The screenshot '{}' cannot be written: {}", file.string(), IMG_GetError());
            return false;
        }
        return true;
    }
    return RenderSceneToPng(scene, file, width_, height_, options_.clearColor);
}

bool RenderSceneToPng(Scene& scene, const std::filesystem::path& file, int width, int height, Color clear) {
    if (width <= 0 || height <= 0) {
        Log::Logger().error("A frame of {}x{} pixels cannot be drawn", width, height);
        return false;
    }
    const int oldW = Screen::Width(), oldH = Screen::Height();
    Screen::SetSize(width, height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    bool ok = false;
    if (renderer) {
        const std::uint64_t device = RenderDevices::Add(renderer);
        Renderer::DrawScene(scene, renderer, device, width, height, clear);
        SDL_RenderFlush(renderer);
        ok = SavePng(surface, file);
        if (!ok) Log::Logger().error("The picture '{}' cannot be written: {}", file.string(), IMG_GetError());
        RenderDevices::Remove(device);
        SDL_DestroyRenderer(renderer);
    } else {
        Log::Logger().error("An offscreen frame cannot be made: {}", SDL_GetError());
    }
    if (surface) SDL_FreeSurface(surface);
    Screen::SetSize(oldW, oldH);
    return ok;
}

} // namespace platform
