// The renderer's modes: window (under SDL's dummy video driver), offscreen, headless, screenshots,
// and what happens without a display.
#include "RenderFixture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/sinks/ostream_sink.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/window/EventPump.h"
#include "platform/window/Window.h"
#include "support/TempDir.h"

using namespace platform;
using render_test::RenderTest;
using render_test::SameColor;

namespace {

// Builds a Renderer in each of its modes on a real engine and reads the outcome back through
// Screen, the PNG files it writes and the log. A windowed test sets things up in a fixed order:
// the video driver variable, an EventPump, a Window on that pump, and then the Renderer that is
// handed the window. The driver variable belongs to the whole process, so the fixture saves it on
// first use and puts it back after the test. Pictures are checked by a red square over a clear
// colour of another hue, with one pixel in the middle and one near a corner.
class RendererTest : public RenderTest {
protected:
    void TearDown() override {
        // The base teardown runs while the test's driver is still set; the environment goes back
        // only afterwards.
        RenderTest::TearDown();
        if (restoreDriver_) {
            // An empty saved name stands for "was not set", so the variable is removed instead of
            // being set to nothing.
            if (oldDriver_.empty()) unsetenv("SDL_VIDEODRIVER");
            else setenv("SDL_VIDEODRIVER", oldDriver_.c_str(), 1);
        }
    }
    void UseVideoDriver(const char* name) {
        // Only the first call in a test saves the old value. A second call would otherwise record
        // the test's own driver as the one to restore. The text is copied because a later setenv
        // may invalidate what getenv returned.
        if (!restoreDriver_) {
            const char* old = std::getenv("SDL_VIDEODRIVER");
            oldDriver_ = old ? old : "";
            restoreDriver_ = true;
        }
        // SDL reads this variable when its video part starts, so it has to be set before a window
        // is created.
        setenv("SDL_VIDEODRIVER", name, 1);
    }
    // The event pump and a window on the given video driver, added to the engine.
    Window& AddWindow(const char* driver = "dummy") {
        UseVideoDriver(driver);
        // The engine owns the pump. The raw pointer is kept so that the window, and SdlInput where
        // a test adds it, can be built on the same one.
        pump_ = static_cast<EventPump*>(&engine().AddSubsystem(std::make_unique<EventPump>()));
        return static_cast<Window&>(engine().AddSubsystem(Window::Create(WindowOptions{}, *pump_)));
    }
    void RedSquare() { Object("Red").AddComponent<SpriteRenderer>().SetSprite(Solid({1, 0, 0}, {2.f, 2.f})); }
    // Reads one pixel of a PNG, with 0, 0 at the top left. A file that can't be loaded gives the
    // clear colour and leaves w and h untouched, so a caller that started them at 0 also sees a
    // wrong size.
    static Color PngPixel(const std::filesystem::path& file, int x, int y, int* w = nullptr, int* h = nullptr) {
        SDL_Surface* s = IMG_Load(file.string().c_str());
        if (!s) return Color::Clear();
        // With one known 32-bit format, each pixel is exactly one Uint32, whatever the file held.
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (w) *w = c->w;
        if (h) *h = c->h;
        Uint8 r, g, b, a;
        // The pitch is a row's length in bytes and may include padding, so the row is found in
        // bytes first and only then indexed by pixel.
        SDL_GetRGBA(reinterpret_cast<Uint32*>(static_cast<Uint8*>(c->pixels) + y * c->pitch)[x], c->format, &r, &g, &b, &a);
        SDL_FreeSurface(c);
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }

    std::string oldDriver_;
    bool restoreDriver_ = false;
    EventPump* pump_ = nullptr;
};

struct ModeCase {
    bool headless;
    const char* screenshot;
    RenderMode mode;
};

class CommandLineModeTest : public ::testing::TestWithParam<ModeCase> {};

// The headless flag alone decides the mode; asking for a screenshot changes it in neither case.
TEST_P(CommandLineModeTest, HeadlessAndScreenshotPickTheMode) {
    const ModeCase c = GetParam();
    EXPECT_EQ(RendererOptions::FromCommandLine(c.headless, c.screenshot, 0, 0).mode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(All, CommandLineModeTest,
                         ::testing::Values(ModeCase{false, "", RenderMode::Window}, ModeCase{false, "shot.png", RenderMode::Window},
                                           ModeCase{true, "", RenderMode::Headless},
                                           ModeCase{true, "shot.png", RenderMode::Headless}));

TEST_F(RendererTest, HeadlessDrawsNothingButSetsTheScreen) {
    // Options left at their defaults give a headless renderer of 720 x 1280.
    auto& r = static_cast<Renderer&>(engine().AddSubsystem(std::make_unique<Renderer>(RendererOptions{})));
    EXPECT_EQ(r.mode(), RenderMode::Headless);
    EXPECT_EQ(r.frame(), nullptr);
    EXPECT_EQ(r.sdlRenderer(), nullptr);
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Screen::Height(), 1280);
    RedSquare();
    StepFrames(3);
    EXPECT_FALSE(r.Paused());

    RendererOptions sized;
    sized.width = 300;
    sized.height = 500;
    // Constructing a renderer is enough to set the screen: this one never joins the engine and
    // draws no frame, yet its size replaces the first one's.
    Renderer other(sized);
    EXPECT_EQ(Screen::Width(), 300);
    EXPECT_EQ(Screen::Height(), 500);
}

class ScreenshotTest : public RendererTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ScreenshotTest, ScreenshotIsTheLastFrameWrittenAtShutdown) {
    // --headless --screenshot draws nothing while it runs; both it and a window draw the last frame
    // once offscreen at the end.
    const bool headless = GetParam();
    // Stays null in the headless case and is passed to the renderer that way.
    Window* window = nullptr;
    if (!headless) {
        UseVideoDriver("dummy");
        pump_ = static_cast<EventPump*>(&engine().AddSubsystem(std::make_unique<EventPump>()));
        // AddWindow would use the default size; here the window gets the same 90 x 160 as the
        // screenshot.
        WindowOptions wo;
        wo.width = 90;
        wo.height = 160;
        window = static_cast<Window*>(&engine().AddSubsystem(Window::Create(wo, *pump_)));
    }
    TempDir dir;
    const auto file = dir / "shot.png";
    RendererOptions o = RendererOptions::FromCommandLine(headless, file.string(), 90, 160);
    o.clearColor = {0, 0, 1};
    auto& r = static_cast<Renderer&>(engine().AddSubsystem(std::make_unique<Renderer>(o, window)));
    EXPECT_EQ(r.mode(), headless ? RenderMode::Headless : RenderMode::Window);
    RedSquare();
    StepFrames(2);
    EXPECT_FALSE(std::filesystem::exists(file)) << "only at the end";
    // The file is written during the shutdown, so it can be read only after this call.
    engine().Shutdown();
    int w = 0, h = 0;
    EXPECT_TRUE(SameColor(PngPixel(file, 45, 80, &w, &h), {1, 0, 0}));
    EXPECT_TRUE(SameColor(PngPixel(file, 2, 2), {0, 0, 1}));
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 160);
}

INSTANTIATE_TEST_SUITE_P(HeadlessOrWindow, ScreenshotTest, ::testing::Bool());

TEST_F(RendererTest, RenderSceneToPngDrawsOnceAndPutsTheScreenBack) {
    TempDir dir;
    // A size unlike the picture's 180 x 320, so that a screen left at the picture's size would be
    // noticed.
    Screen::SetSize(720, 1280);
    RedSquare();
    ASSERT_TRUE(RenderSceneToPng(scene(), dir / "scene.png", 180, 320, {0, 1, 0}));
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_TRUE(SameColor(PngPixel(dir / "scene.png", 90, 160), {1, 0, 0}));
    EXPECT_TRUE(SameColor(PngPixel(dir / "scene.png", 5, 5), {0, 1, 0}));
    // Both failures, a folder that does not exist and a width of zero, come back as false and not
    // as an exception.
    EXPECT_FALSE(RenderSceneToPng(scene(), dir / "no/such/folder/x.png", 18, 32));
    EXPECT_FALSE(RenderSceneToPng(scene(), dir / "zero.png", 0, 32));
}

TEST_F(RendererTest, WithoutADisplayItSaysSoOnceAndGoesOn) {
    UseVideoDriver("no-such-video-driver");
    std::ostringstream log;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    Log::AddSink(sink);
    EventPump pump;
    auto window = Window::Create(WindowOptions{}, pump);
    EXPECT_FALSE(window->isOpen());
    EXPECT_FALSE(window->openError().empty());
    EXPECT_FALSE(window->Paused()) << "no window, nothing to wait for";
    Renderer headless(RendererOptions::FromCommandLine(false, "", 0, 0), window.get());
    TempDir dir;
    Renderer offscreen(RendererOptions::FromCommandLine(false, (dir / "shot.png").string(), 0, 0), window.get());
    Log::RemoveSink(sink);
    EXPECT_EQ(headless.mode(), RenderMode::Headless);
    EXPECT_EQ(offscreen.mode(), RenderMode::Offscreen);
    EXPECT_EQ(offscreen.width(), 450) << "the window's size, drawn offscreen";
    const std::string text = log.str();
    int messages = 0;
    for (auto at = text.find("No window can be opened"); at != std::string::npos; at = text.find("No window can be opened", at + 1))
        ++messages;
    EXPECT_EQ(messages, 2) << "one message per renderer: " << text;
}

TEST_F(RendererTest, WindowIsLetterboxedToItsStartAspectAndEventsMapOntoTheScreen) {
    Window& window = AddWindow();
    engine().AddSubsystem(std::make_unique<SdlInput>(*pump_));
    auto& r = static_cast<Renderer&>(
        engine().AddSubsystem(std::make_unique<Renderer>(RendererOptions::FromCommandLine(false, "", 0, 0), &window)));
    ASSERT_EQ(r.mode(), RenderMode::Window);
    EXPECT_EQ(Screen::Width(), 450);
    EXPECT_EQ(Screen::Height(), 800);
    // Twice as wide: the picture keeps 450 x 800 in the middle, with bars left and right.
    SDL_SetWindowSize(window.sdlWindow(), 900, 800);
    StepFrames(1);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window.sdlWindow());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 450 + 100; // 100 window pixels right of the middle
    e.button.y = 200;
    SDL_PushEvent(&e);
    StepFrames(1);
    EXPECT_TRUE(Input::MouseButton(0));
    EXPECT_NEAR(Input::MousePosition().x, 225.f + 100.f, 1.f);
    EXPECT_NEAR(Input::MousePosition().y, 600.f, 1.f);
    EXPECT_EQ(Screen::Width(), 450) << "the screen is the start-up size";
}

// A window of another shape than the screen shows the world around the screen to its edges: a
// tall window shows more above and below (no black bars), and the pointer still lands on the
// screen where it is drawn.
TEST_F(RendererTest, ATallWindowShowsTheWorldAboveAndBelowTheScreen) {
    Window& window = AddWindow();
    engine().AddSubsystem(std::make_unique<SdlInput>(*pump_));
    auto& r = static_cast<Renderer&>(
        engine().AddSubsystem(std::make_unique<Renderer>(RendererOptions::FromCommandLine(false, "", 0, 0), &window)));
    ASSERT_EQ(r.mode(), RenderMode::Window);
    Object("Sky").AddComponent<SpriteRenderer>().SetSprite(Solid({0, 0, 1}, {40.f, 40.f}));
    SDL_SetWindowSize(window.sdlWindow(), 450, 1000);
    StepFrames(2);
    const Screen::Area v = Screen::Visible();
    EXPECT_NEAR(v.min.x, 0.f, 0.01f);
    EXPECT_NEAR(v.max.x, 450.f, 0.01f);
    EXPECT_NEAR(v.min.y, -100.f, 0.01f);
    EXPECT_NEAR(v.max.y, 900.f, 0.01f);
    // The top and bottom rows of the window are the world's, not bars.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r.sdlRenderer(), &w, &h);
    ASSERT_EQ(h, 1000);
    for (const int y : {0, h - 1}) {
        Uint32 pixel = 0;
        const SDL_Rect row{w / 2, y, 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(r.sdlRenderer(), &row, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
        EXPECT_EQ(pixel & 0xffffffu, 0x0000ffu) << "row " << y;
    }
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window.sdlWindow());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 150; // 50 below the screen's top edge, which is 100 below the window's
    SDL_PushEvent(&e);
    StepFrames(1);
    EXPECT_NEAR(Input::MousePosition().x, 100.f, 1.f);
    EXPECT_NEAR(Input::MousePosition().y, 750.f, 1.f);
}

// Where a window's frame goes: the screen as large as it fits inside the safe area, the drawn part
// around it as far as the window goes from 9:21 to 3:4, black beyond.
struct LayoutCase {
    const char* name;
    int outW, outH;
    SafeInsets insets;
    SDL_Rect drawn;
    glm::vec4 screen;
};

class WindowLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WindowLayoutTest, TheScreenFitsTheSafeAreaAndTheWorldFillsTheRest) {
    const LayoutCase& c = GetParam();
    const Renderer::Layout l = Renderer::LayOut(720, 1280, c.outW, c.outH, c.insets);
    EXPECT_EQ(l.drawn.x, c.drawn.x);
    EXPECT_EQ(l.drawn.y, c.drawn.y);
    EXPECT_EQ(l.drawn.w, c.drawn.w);
    EXPECT_EQ(l.drawn.h, c.drawn.h);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(l.screen[i], c.screen[i], 0.01f) << "screen component " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLayoutTest,
    ::testing::Values(LayoutCase{"SameShape", 450, 800, {}, {0, 0, 450, 800}, {0, 0, 450, 800}},
                      LayoutCase{"TallPhone", 1170, 2532, {}, {0, 0, 1170, 2532}, {0, 226, 1170, 2080}},
                      LayoutCase{"Tablet", 1640, 2360, {}, {0, 0, 1640, 2360}, {156.25f, 0, 1327.5f, 2360}},
                      LayoutCase{"NineByTwentyOne", 900, 2100, {}, {0, 0, 900, 2100}, {0, 250, 900, 1600}},
                      LayoutCase{"NarrowerThan9By21", 900, 2400, {}, {0, 150, 900, 2100}, {0, 250, 900, 1600}},
                      LayoutCase{"Landscape", 2532, 1170, {}, {827, 0, 878, 1170}, {109.94f, 0, 658.13f, 1170}},
                      // A notch at the top and a home bar at the bottom: the screen keeps clear of both.
                      LayoutCase{"Notch", 1170, 2532, {0, 141, 0, 102}, {0, 0, 1170, 2532}, {0, 245.5f, 1170, 2080}},
                      // A tablet's status bar: the screen goes below it and narrows; the world fills the rest.
                      LayoutCase{"StatusBar", 1640, 2360, {0, 48, 0, 0}, {0, 0, 1640, 2360}, {169.75f, 48, 1300.5f, 2312}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A renderer without vsync (here SDL's software renderer) shows a frame per display refresh
// instead of as many as the CPU allows; headless runs are never held back.
TEST_F(RendererTest, AWindowWithoutVsyncPacesItselfToTheDisplay) {
    Window& window = AddWindow();
    const char* old = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const std::string oldHint = old ? old : "";
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    auto& r = static_cast<Renderer&>(
        engine().AddSubsystem(std::make_unique<Renderer>(RendererOptions::FromCommandLine(false, "", 0, 0), &window)));
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, oldHint.c_str());
    ASSERT_EQ(r.mode(), RenderMode::Window);
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(r.sdlRenderer(), &info), 0);
    ASSERT_NE(info.flags & SDL_RENDERER_SOFTWARE, 0u) << "the software renderer was asked for";
    const double period = r.pacedFramePeriod();
    ASSERT_GT(period, 0.0);
    EXPECT_LE(period, 1.0 / 23.0);
    RedSquare();
    StepFrames(2);
    const int frames = 30;
    const auto t0 = std::chrono::steady_clock::now();
    StepFrames(frames);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double rate = frames / seconds, display = 1.0 / period;
    EXPECT_LT(rate, display * 1.25) << "frames/s " << rate << " at a display rate of " << display;
    EXPECT_GT(rate, display * 0.5) << "frames/s " << rate << " at a display rate of " << display;

    Renderer headless(RendererOptions::FromCommandLine(true, "", 0, 0));
    EXPECT_EQ(headless.pacedFramePeriod(), 0.0);
}

// A window's renderer made on a worker while the scene loads: the pictures its first frame draws
// are decoded meanwhile and handed to the renderer by that frame, and one decoded ahead that the
// frame no longer draws (its object hidden before the frame) gives its pixels back. A run that
// ends before its first frame only closes the renderer.
TEST_F(RendererTest, ARendererOpenedOnAWorkerTakesThePicturesDecodedAheadOfItsFirstFrame) {
    TempDir files;
    auto png = [&](const char* name, Uint32 argb) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, argb);
        const auto file = files.path() / name;
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
        auto texture = Texture::Load(file);
        sprites_.push_back(Sprite::FromTexture(name, texture, {0.5f, 0.5f}, 16.f));
        return texture;
    };
    const auto shown = png("shown.png", 0xFF2080C0u);
    const auto hidden = png("hidden.png", 0xFFC08020u);
    Object("Shown").AddComponent<SpriteRenderer>().SetSprite(sprites_[0].get());
    SceneObject& later = Object("HiddenBeforeTheFrame", {2.f, 0.f});
    later.AddComponent<SpriteRenderer>().SetSprite(sprites_[1].get());

    Window& window = AddWindow();
    RendererOptions o = RendererOptions::FromCommandLine(false, "", 0, 0);
    o.openOnWorker = true;
    auto& r = static_cast<Renderer&>(engine().AddSubsystem(std::make_unique<Renderer>(o, &window)));
    r.PrepareFirstFrame(scene());
    EXPECT_TRUE(shown->holdsPixels()) << "decoded while the renderer opens";
    EXPECT_TRUE(hidden->holdsPixels());
    later.SetActive(false);
    r.FinishOpening();
    ASSERT_EQ(r.mode(), RenderMode::Window);
    ASSERT_NE(r.sdlRenderer(), nullptr);
    r.FinishOpening(); // once open, nothing more happens
    StepFrames(1);
    EXPECT_TRUE(shown->heldByRenderer());
    EXPECT_FALSE(shown->holdsPixels()) << "handed to the renderer and let go";
    EXPECT_FALSE(hidden->heldByRenderer());
    EXPECT_FALSE(hidden->holdsPixels()) << "not drawn by the first frame: decoded again when it shows";
    later.SetActive(true);
    StepFrames(1);
    EXPECT_TRUE(hidden->heldByRenderer());

    // Opened on a worker and never finished (the scene could not be loaded): it is only closed.
    Renderer unfinished(o, &window);
}
