#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/SdlInput.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/RenderService.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

namespace platform {
namespace {

const char* ModeName(RenderMode m) {
    switch (m) {
    case RenderMode::Window: return "window";
    case RenderMode::Offscreen: return "offscreen";
    case RenderMode::Headless: return "headless";
    }
    return "?";
}
} // namespace

RendererOptions RendererOptions::FromCommandLine(bool headless, const std::string& screenshot, int width, int height,
                                                 bool fullscreen) {
    RendererOptions o;
    // Headless runs draw nothing while they play; a screenshot file gets the last frame, drawn once
    // offscreen at shutdown, so long bot runs stay as fast as the CPU allows.
    o.mode = headless ? RenderMode::Headless : RenderMode::Window;
    o.width = width;
    o.height = height;
    o.fullscreen = fullscreen;
    o.screenshot = screenshot;
    return o;
}

Renderer::Renderer(RendererOptions options, SdlInput* input) : options_(std::move(options)), input_(input) {
    mode_ = options_.mode;
    const bool window = mode_ == RenderMode::Window;
    width_ = options_.width > 0 ? options_.width : window ? RendererOptions::kWindowWidth : RendererOptions::kOffscreenWidth;
    height_ = options_.height > 0 ? options_.height
                                  : window ? RendererOptions::kWindowHeight : RendererOptions::kOffscreenHeight;
    Screen::SetSize(width_, height_);
    width_ = Screen::Width();
    height_ = Screen::Height();

    if (mode_ == RenderMode::Window && !OpenWindow()) {
        const std::string why = SDL_GetError();
        CloseDevice();
        mode_ = options_.screenshot.empty() ? RenderMode::Headless : RenderMode::Offscreen;
        Log::Logger().warn("No window can be opened ({}); going on {}.", why.empty() ? "no display" : why,
                           mode_ == RenderMode::Offscreen ? "offscreen, for the screenshot" : "without drawing");
    }
    if (mode_ == RenderMode::Offscreen && !OpenOffscreen()) {
        Log::Logger().error("The offscreen frame cannot be made ({}); going on without drawing.", SDL_GetError());
        CloseDevice();
        mode_ = RenderMode::Headless;
    }
    if (mode_ == RenderMode::Window && input_) {
        self_ = std::make_shared<Renderer*>(this);
        std::weak_ptr<Renderer*> weak = self_;
        listenerId_ = input_->AddRawEventListener([weak](const SDL_Event& e) {
            if (auto p = weak.lock()) (*p)->HandleEvent(e);
        });
    }
    Log::Debug("Renderer: {} at {}x{}", ModeName(mode_), width_, height_);
}

Renderer::~Renderer() {
    self_.reset();
    CloseDevice();
}

bool Renderer::OpenWindow() {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted_ = true;
    // A portrait window taller than the desktop starts smaller, at the same aspect.
    int ww = width_, wh = height_;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && wh > usable.h * 9 / 10) {
        const float f = static_cast<float>(usable.h) * 0.9f / static_cast<float>(wh);
        ww = std::max(1, static_cast<int>(std::lround(ww * f)));
        wh = std::max(1, static_cast<int>(std::lround(wh * f)));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    // SDL letterboxes to the logical size and maps the mouse and finger events it delivers onto
    // it, so the screen is the logical size and window coordinates need no further mapping.
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
    Screen::SetViewport(0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_), static_cast<float>(width_),
                        static_cast<float>(height_));
    SDL_SetWindowMinimumSize(window_, std::max(1, width_ / 5), std::max(1, height_ / 5));
    device_ = RenderDevices::Add(renderer_);
    fullscreen_ = options_.fullscreen;
    return true;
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
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void Renderer::PumpEvents(Scene&) {
    if (mode_ != RenderMode::Window || input_) return;
    // No input back end: keep the window alive ourselves (its input goes unread).
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) Application::Quit();
        HandleEvent(e);
    }
}

void Renderer::DrawScene(Scene& scene, SDL_Renderer* renderer, std::uint64_t device, int width, int height,
                         Color clear) {
    // Bars around the picture when the output is not exactly the picture's size.
    int outW = width, outH = height;
    float sx = 1.f, sy = 1.f;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    SDL_RenderGetScale(renderer, &sx, &sy);
    const bool letterboxed = std::lround(width * sx) != outW || std::lround(height * sy) != outH;
    DrawContext ctx(renderer, device, width, height, Camera::Main());
    ctx.ClearBeforeFirstDraw(clear, letterboxed);
    scene.Service<RenderService>().Draw(ctx);
    ctx.Finish();
}

void Renderer::Render(Scene& scene) {
    if (!renderer_) return;
    if (!prefetched_) {
        // The first frame's pictures are decoded together, not one after another as they are drawn.
        prefetched_ = true;
        std::vector<const Texture*> textures;
        DrawContext collect(renderer_, device_, width_, height_, Camera::Main());
        collect.CollectTexturesInto(&textures);
        scene.Service<RenderService>().Draw(collect);
        DrawContext ctx(renderer_, device_, width_, height_, Camera::Main());
        Texture::DecodeTogether(textures, [&](const Texture& t) { (void)t.Acquire(ctx); });
    }
    DrawScene(scene, renderer_, device_, width_, height_, options_.clearColor);
    if (mode_ == RenderMode::Window) SDL_RenderPresent(renderer_);
    else SDL_RenderFlush(renderer_);
}

void Renderer::Shutdown(Scene& scene) {
    if (input_ && listenerId_) input_->RemoveRawEventListener(listenerId_);
    listenerId_ = 0;
    if (!options_.screenshot.empty() && !screenshotDone_) {
        screenshotDone_ = true;
        SaveScreenshot(scene, options_.screenshot);
    }
}

bool Renderer::Paused() const { return mode_ == RenderMode::Window && (minimized_ || hidden_ || !focused_); }

void Renderer::WaitWhilePaused() {
    // Wakes on the next event without taking it; the input back end reads it next frame.
    if (Paused()) SDL_WaitEventTimeout(nullptr, 250);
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
        if (IMG_SavePNG(surface_, file.string().c_str()) != 0) {
            Log::Logger().error("The screenshot '{}' cannot be written: {}", file.string(), IMG_GetError());
            return false;
        }
        return true;
    }
    return RenderSceneToPng(scene, file, width_, height_, options_.clearColor);
}

void Renderer::SetFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    else Log::Warning("Fullscreen cannot be switched {}: {}", on ? "on" : "off", SDL_GetError());
}

void Renderer::HandleEvent(const SDL_Event& e) {
    if (!window_) return;
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window_)) {
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
        case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
        case SDL_WINDOWEVENT_SHOWN: hidden_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The logical size stays; SDL keeps delivering events in it.
            Screen::SetViewport(0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_),
                                static_cast<float>(width_), static_cast<float>(height_));
            break;
        default: break;
        }
    } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) {
        ToggleFullscreen();
    }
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
        ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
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
