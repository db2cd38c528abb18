// The real program in a window on an X display (./test provides one with Xvfb): xdotool finds the
// window, ImageMagick's import takes pictures of it. The first shows the main menu (the sky, the
// play button in its colour at its place); after a click on play and a few taps the second shows
// the saw, the column and the score. Places are taken from the scene itself, laid out headless.
// The two pictures are kept next to the program as window-test-menu.png and window-test-run.png.
// On a bare X server of its own (no window manager), F11 and --fullscreen make the window cover
// the display, and F11 gives it back its size and place; a window hidden and shown again without
// the focus shows the game again instead of staying black.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/GameSession.h"
#include "e2e/ProgramProcess.h"
#include "gameplay/SawMoveAndRotate.h"
#include "platform/physics/CircleCollider2D.h"
#include "support/TempDir.h"

namespace {

using e2e::GameSession;
using namespace std::chrono_literals;

// A place on the screen as fractions of its width and height, from the top-left corner (as in a
// picture).
struct Place {
    float x = 0.f, y = 0.f;
};
struct Box {
    Place min, max;
};

// Where the test looks, found in the scene laid out on the headless screen.
struct Layout {
    Place play; // the play button's centre
    float playRadius = 0; // its half-width, as a fraction of the screen's width
    Box score; // the run's score label
    Place field; // a tap on the play field
    Box sawBand; // the rows the saw's track runs through, with the saw's size
    float columnX = 0.5f; // the column's middle
};

Place ToPlace(glm::vec3 world) {
    const glm::vec3 s = platform::Camera::Main().WorldToScreenPoint(world);
    return {s.x / static_cast<float>(platform::Screen::Width()), 1.f - s.y / static_cast<float>(platform::Screen::Height())};
}

Layout FindLayout() {
    TempDir dir;
    GameSession g(dir.path());
    g.Frames(2);
    Layout l;
    const platform::UIButton* play = g.Button("Begin", "/UI/MainMenu");
    if (play == nullptr) throw std::logic_error("no play button on the main menu");
    const platform::Bounds b = play->GetComponent<platform::UIRect>()->bounds();
    l.play = ToPlace(b.center);
    l.playRadius = ToPlace(b.max()).x - l.play.x;
    const platform::Bounds s = g.Object("/UI/Overlay/Score").GetComponent<platform::UIRect>()->bounds();
    l.score = {ToPlace({s.min().x, s.max().y, 0.f}), ToPlace({s.max().x, s.min().y, 0.f})};
    const glm::vec2 f = GameSession::FieldPoint();
    l.field = {f.x / static_cast<float>(platform::Screen::Width()), 1.f - f.y / static_cast<float>(platform::Screen::Height())};
    // The saw's track, from the skin's template as a run clones it.
    g.PressButton("Begin", "/UI/MainMenu");
    Saw* saw = GameSession::CurrentSaw();
    if (saw == nullptr) throw std::logic_error("no saw after play");
    const float r = saw->GetComponent<platform::CircleCollider2D>()->bounds().extents.y;
    const auto& track = *saw->GetComponent<SawMoveAndRotate>();
    const float top = track.yAddition + std::fabs(track.curveMultiplier) + r;
    const float bottom = track.yAddition - std::fabs(track.curveMultiplier) - r;
    l.sawBand = {ToPlace({0.f, top, 0.f}), ToPlace({0.f, bottom, 0.f})};
    l.sawBand.min.x = 0.f;
    l.sawBand.max.x = 1.f;
    l.columnX = ToPlace(GameSession::Spawner().transform().position()).x;
    return l;
}

// A picture read back into memory.
class Picture {
public:
    explicit Picture(const std::filesystem::path& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (loaded == nullptr) throw std::runtime_error("cannot read " + file.string() + ": " + IMG_GetError());
        surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (surface_ == nullptr) throw std::runtime_error("cannot convert " + file.string());
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() { SDL_FreeSurface(surface_); }

    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    struct Rgb {
        int r, g, b;
    };
    Rgb At(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    Rgb At(Place p) const {
        return At(std::clamp(static_cast<int>(p.x * width()), 0, width() - 1),
                  std::clamp(static_cast<int>(p.y * height()), 0, height() - 1));
    }
    // How many pixels of the box pass the test.
    template <class Test> int Count(Box box, Test test, float skipColumnX = -1.f, float columnHalf = 0.f) const {
        int n = 0;
        const int x0 = static_cast<int>(box.min.x * width()), x1 = static_cast<int>(box.max.x * width());
        const int y0 = static_cast<int>(box.min.y * height()), y1 = static_cast<int>(box.max.y * height());
        for (int y = std::max(y0, 0); y < std::min(y1, height()); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width()); ++x) {
                if (skipColumnX >= 0.f && std::abs(static_cast<float>(x) / width() - skipColumnX) <= columnHalf) continue;
                n += test(At(x, y)) ? 1 : 0;
            }
        return n;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

bool Sky(Picture::Rgb c) { return c.b >= 170 && c.b > c.r + 40 && c.g > c.r && c.g <= c.b + 5; }
bool Green(Picture::Rgb c) { return c.g > c.r + 50 && c.g > c.b + 40; }
bool White(Picture::Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; }
bool DarkPill(Picture::Rgb c) { return c.r < 100 && c.g < 120 && c.b < 170 && c.b > c.r; }
// The saw's steel: grey without a tint, neither white nor black.
bool SawSteel(Picture::Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    const int mean = (c.r + c.g + c.b) / 3;
    return hi - lo <= 25 && mean >= 60 && mean <= 225;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// The xdotool search for the window named Zintor of the program `pid` (SDL marks its windows with
// their process): other tests may have a game's window open on the same display at the same time.
std::string SearchGameWindow(pid_t pid) {
    return "timeout 5 xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
        " --name '^Zintor$' 2>/dev/null | head -n 1";
}

// The program's window on a display, waited for up to 20 s. xdotool is asked again and again: on a
// loaded machine a display that has just started may refuse the first connections, and a single
// `search --sync` then gives up at once.
std::string FindGameWindow(const std::string& env, pid_t pid) {
    std::string window;
    for (int i = 0; i < 100 && window.empty(); ++i) {
        window = Output(env + SearchGameWindow(pid));
        while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
        if (window.empty()) std::this_thread::sleep_for(200ms);
    }
    return window;
}

// Waits until the program has drawn its main menu into `window` (a third of the picture is sky):
// a window is there long before the first frame while the program loads, and a key pressed meanwhile
// waits in the queue for the loop. `env` names the display. A minute is only a stop for a program
// that never draws.
bool WaitUntilDrawn(const std::string& env, const std::string& window, const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::system((env + "import -window " + window + " " + file.string() + " 2>/dev/null").c_str()) == 0) {
            try {
                const Picture p(file);
                if (p.Count(Box{{0.f, 0.f}, {1.f, 1.f}}, Sky) > p.width() * p.height() / 3) return true;
            } catch (const std::exception&) {
                // written half-way: look again
            }
        }
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (./test runs the tests under xvfb-run)";
        if (std::system("command -v xdotool >/dev/null 2>&1 && command -v import >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool and ImageMagick's import are needed";
        if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
    }

    // Presses and lets go at a place of the window, holding long enough for the game's pointer
    // tracker, which looks at physics steps (50 a second), to see it.
    void Click(const std::string& window, Place p, int width, int height) {
        const std::string at = std::to_string(static_cast<int>(p.x * width)) + " " + std::to_string(static_cast<int>(p.y * height));
        std::system(("xdotool mousemove --window " + window + " " + at + " mousedown 1").c_str());
        std::this_thread::sleep_for(80ms);
        std::system("xdotool mouseup 1");
    }
    void Screenshot(const std::string& window, const std::filesystem::path& file) {
        ASSERT_EQ(std::system(("import -window " + window + " " + file.string()).c_str()), 0);
        std::error_code ec;
        std::filesystem::copy_file(file,
                                   std::filesystem::path(ZINTOR_BINARY).parent_path() / ("window-test-" + file.filename().string()),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
};

TEST_F(WindowTest, TheProgramShowsTheMainMenuAndThenARunInItsWindow) {
    const Layout layout = FindLayout();
    TempDir dir;
    e2e::ProgramProcess program({"--data-dir", dir.path().string(), "--seed", "1", "--audio", "none"}, dir / "log.txt",
                                {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    std::string window = FindGameWindow("", program.pid());
    ASSERT_FALSE(window.empty()) << "no window named Zintor appeared\n" << e2e::ReadLog(dir / "log.txt");
    ASSERT_TRUE(WaitUntilDrawn("", window, dir / "first.png")) << "the main menu was never drawn\n"
                                                               << e2e::ReadLog(dir / "log.txt");

    // The main menu.
    Screenshot(window, dir / "menu.png");
    Picture menu(dir / "menu.png");
    const int w = menu.width(), h = menu.height();
    EXPECT_NEAR(static_cast<double>(w) / h, 720.0 / 1280.0, 0.02) << "a portrait window";
    EXPECT_TRUE(Sky(menu.At(Place{0.01f, 0.01f}))) << "the sky in the top-left corner";
    const int sky = menu.Count(Box{{0.f, 0.f}, {1.f, 1.f}}, Sky);
    EXPECT_GT(sky, w * h / 2) << "the sky fills most of the menu";
    const float r = layout.playRadius * 0.5f;
    for (const Place p : {Place{layout.play.x - r, layout.play.y}, Place{layout.play.x, layout.play.y - r * w / h},
                          Place{layout.play.x, layout.play.y + r * w / h}}) {
        const auto c = menu.At(p);
        EXPECT_TRUE(Green(c)) << "the play button at (" << p.x << ", " << p.y << ") is " << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_LT(menu.Count(layout.sawBand, SawSteel, layout.columnX, 0.03f), 200) << "no saw on the field yet";

    // Play, then taps that keep the saw going back and forth through the column. The column
    // first fills the screen; the saw waits for the first tap.
    Click(window, layout.play, w, h);
    std::this_thread::sleep_for(2500ms);
    for (int i = 0; i < 4; ++i) {
        Click(window, layout.field, w, h);
        std::this_thread::sleep_for(300ms);
    }
    Screenshot(window, dir / "run.png");
    Picture run(dir / "run.png");

    // The saw on its track (left of, right of or over the column).
    EXPECT_GT(run.Count(layout.sawBand, SawSteel, layout.columnX, 0.03f), 400) << "the saw is on the field";
    // The column: the sticks above the saw, not yet cut, cover the middle of the screen.
    int stick = 0, rows = 0;
    for (float y = 0.15f; y < 0.45f; y += 0.01f, ++rows) stick += Sky(run.At(Place{layout.columnX, y})) ? 0 : 1;
    EXPECT_GE(stick, rows * 8 / 10) << "the column runs down the middle";
    EXPECT_GT(run.Count(Box{{0.f, 0.15f}, {0.4f, 0.45f}}, Sky), 0) << "with sky beside it";
    // The score: white digits on the dark pill.
    EXPECT_GT(run.Count(layout.score, White), 30) << "the score's digits";
    EXPECT_GT(run.Count(layout.score, DarkPill), 200) << "the score's pill";
    EXPECT_EQ(menu.Count(layout.score, DarkPill), 0) << "no score on the main menu";

    std::printf("[ window   ] %dx%d; menu: %d%% sky, %d steel pixels on the track; run: %d steel pixels on the track, "
                "%d of %d column rows stick, score %d white and %d pill pixels\n",
                w, h, sky * 100 / (w * h), menu.Count(layout.sawBand, SawSteel, layout.columnX, 0.03f),
                run.Count(layout.sawBand, SawSteel, layout.columnX, 0.03f), stick, rows, run.Count(layout.score, White),
                run.Count(layout.score, DarkPill));
    EXPECT_EQ(program.Stop(10s), 0) << "closing the window ends the program cleanly\n" << e2e::ReadLog(dir / "log.txt");
}

// An X server of the test's own, with no window manager: nothing else is on it.
//
// It is ready when it says so and a client can connect: the constructor waits for both, for as
// long as the server is alive (a loaded machine may take many seconds to start it), rather than
// for a fixed time. An X server resets itself whenever its last client goes, and a client that
// connects during the reset is turned away ("x11 not available"): every look at the display
// (xdotool) is such a client, so this server never resets (-noreset).
class BareXServer {
public:
    BareXServer(int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes the display's number once it takes connections; the pipe closes without one
        // when it dies. A minute is only a stop for a server that hangs.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        char buf[32];
        while (std::chrono::steady_clock::now() < deadline && (number.empty() || number.back() != '\n')) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 1000) != 1) continue;
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break; // the server is gone
            number.append(buf, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) return;
        // And a client of its own is answered, while the server lives.
        const std::string display = ":" + number;
        while (Alive() && std::chrono::steady_clock::now() < deadline) {
            if (std::system(("DISPLAY=" + display + " xdotool getdisplaygeometry >/dev/null 2>&1").c_str()) == 0) {
                display_ = display;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    BareXServer(const BareXServer&) = delete;
    BareXServer& operator=(const BareXServer&) = delete;
    ~BareXServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    const std::string& display() const { return display_; } // empty when it did not start

private:
    bool Alive() {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
        pid_ = -1;
        return false;
    }

    pid_t pid_ = -1;
    std::string display_;
};

struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
};

// The window's place and size as the X server has them.
Geometry WindowGeometry(const std::string& display, const std::string& window) {
    Geometry g;
    const std::string out = Output("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window);
    std::sscanf(out.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &g.x, &g.y, &g.width, &g.height);
    return g;
}

TEST(BareDisplayWindowTest, FullscreenCoversTheDisplayAndF11GivesTheWindowBack) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && "
                    "command -v import >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed";
    if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
    constexpr int kW = 1280, kH = 1024;
    BareXServer server(kW, kH);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const std::string x = "DISPLAY=" + server.display() + " ";
    TempDir dir;
    // Starts the game on the bare display and finds its window. A game that finds no X server
    // when the machine is loaded (SDL says "x11 not available") is started again, twice at most.
    std::string window;
    auto launch = [&](std::vector<std::string> extra, const std::string& log) {
        std::vector<std::string> args{"--data-dir", dir.path().string(), "--seed", "1", "--audio", "none"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::unique_ptr<e2e::ProgramProcess> p;
        window.clear();
        for (int attempt = 0; attempt < 3 && window.empty(); ++attempt) {
            p = std::make_unique<e2e::ProgramProcess>(
                args, dir / log,
                std::vector<std::string>{"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
            for (int i = 0; i < 100 && window.empty(); ++i) {
                window = Output(x + SearchGameWindow(p->pid()));
                while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
                if (!window.empty()) break;
                if (e2e::ReadLog(dir / log).find("no window can be opened") != std::string::npos) break; // again
                std::this_thread::sleep_for(200ms);
            }
        }
        return p;
    };
    auto program = launch({}, "log.txt");
    ASSERT_FALSE(window.empty()) << "no window named Zintor appeared\n" << e2e::ReadLog(dir / "log.txt");
    // Keys are pressed once the loop runs: one pressed during the loading would be handled late.
    ASSERT_TRUE(WaitUntilDrawn(x, window, dir / "first.png")) << "the main menu was never drawn\n"
                                                              << e2e::ReadLog(dir / "log.txt");
    auto pressF11 = [&] {
        // Without a window manager the keyboard follows the pointer.
        std::system((x + "xdotool mousemove --window " + window + " 20 20").c_str());
        std::this_thread::sleep_for(200ms);
        std::system((x + "xdotool key F11").c_str());
    };
    // A loaded machine may take a while to answer: wait (up to 15 s) until the window has the place
    // and size asked for (the size and the place may arrive in separate steps), then a little
    // longer for the frame drawn at that size.
    auto settle = [&](int x0, int y0, int width, int height) {
        Geometry g = WindowGeometry(server.display(), window);
        for (int i = 0; i < 150 && (g.x != x0 || g.y != y0 || g.width != width || g.height != height); ++i) {
            std::this_thread::sleep_for(100ms);
            g = WindowGeometry(server.display(), window);
        }
        std::this_thread::sleep_for(600ms);
        return g;
    };
    auto shoot = [&](const std::string& what, const std::string& file) {
        EXPECT_EQ(std::system((x + "import -window " + what + " " + (dir / file).string()).c_str()), 0);
        return std::make_unique<Picture>(dir / file);
    };

    const Geometry before = WindowGeometry(server.display(), window);
    EXPECT_EQ(before.width, 450);
    EXPECT_EQ(before.height, 800);

    pressF11();
    const Geometry full = settle(0, 0, kW, kH);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, kW) << "the window takes the display's size\n" << e2e::ReadLog(dir / "log.txt");
    EXPECT_EQ(full.height, kH);
    // The whole display shows the game, letterboxed: sky from the top to the bottom in the
    // middle, black bars at the sides.
    const auto display = shoot("root", "full.png");
    EXPECT_TRUE(Sky(display->At(Place{0.5f, 0.01f}))) << "the picture reaches the top of the display";
    EXPECT_TRUE(Sky(display->At(Place{0.5f, 0.97f}))) << "and its bottom";
    const auto bar = display->At(Place{0.05f, 0.5f});
    EXPECT_LT(bar.r + bar.g + bar.b, 30) << "a black bar beside the portrait picture";

    pressF11();
    const Geometry back = settle(before.x, before.y, before.width, before.height);
    EXPECT_EQ(back.x, before.x);
    EXPECT_EQ(back.y, before.y);
    EXPECT_EQ(back.width, before.width) << "the window's own size again";
    EXPECT_EQ(back.height, before.height);
    const auto restored = shoot(window, "back.png");
    EXPECT_GT(restored->Count(Box{{0.f, 0.f}, {1.f, 1.f}}, Sky), restored->width() * restored->height() / 2)
        << "the whole picture in the window again";
    EXPECT_EQ(program->Stop(10s), 0) << e2e::ReadLog(dir / "log.txt");

    // Started with --fullscreen: the display's size from the first frame, and F11 gives the
    // window its own size, centred.
    auto fullscreen = launch({"--fullscreen"}, "log2.txt");
    ASSERT_FALSE(window.empty()) << e2e::ReadLog(dir / "log2.txt");
    ASSERT_TRUE(WaitUntilDrawn(x, window, dir / "first2.png")) << "the main menu was never drawn\n"
                                                               << e2e::ReadLog(dir / "log2.txt");
    const Geometry started = settle(0, 0, kW, kH);
    EXPECT_EQ(started.x, 0);
    EXPECT_EQ(started.y, 0);
    EXPECT_EQ(started.width, kW) << e2e::ReadLog(dir / "log2.txt");
    EXPECT_EQ(started.height, kH);
    pressF11();
    const Geometry own = settle((kW - 450) / 2, (kH - 800) / 2, 450, 800);
    EXPECT_EQ(own.width, 450);
    EXPECT_EQ(own.height, 800);
    EXPECT_EQ(own.x, (kW - 450) / 2);
    EXPECT_EQ(own.y, (kH - 800) / 2);
    EXPECT_EQ(fullscreen->Stop(10s), 0) << e2e::ReadLog(dir / "log2.txt");
}

// With no window manager nobody gives a window the focus back: one that is hidden and shown again
// while the pointer (and so the keyboard) is elsewhere stays in the background, its game paused.
// Being on the screen, it is drawn again all the same; only while hidden does it rest.
TEST(BareDisplayWindowTest, AWindowShownAgainWithoutTheFocusIsDrawnAgain) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && "
                    "command -v import >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed";
    if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
    BareXServer server(1280, 1024);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const std::string x = "DISPLAY=" + server.display() + " ";
    TempDir dir;
    std::unique_ptr<e2e::ProgramProcess> program;
    std::string window;
    // A game that finds no X server when the machine is loaded is started again, twice at most.
    for (int attempt = 0; attempt < 3 && window.empty(); ++attempt) {
        program = std::make_unique<e2e::ProgramProcess>(
            std::vector<std::string>{"--data-dir", dir.path().string(), "--seed", "1", "--audio", "none"}, dir / "log.txt",
            std::vector<std::string>{"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
        for (int i = 0; i < 100 && window.empty(); ++i) {
            window = Output(x + "timeout 5 xdotool search --onlyvisible --name '^Zintor$' 2>/dev/null | head -n 1");
            while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
            if (!window.empty()) break;
            if (e2e::ReadLog(dir / "log.txt").find("no window can be opened") != std::string::npos) break; // again
            std::this_thread::sleep_for(200ms);
        }
    }
    ASSERT_FALSE(window.empty()) << "no window named Zintor appeared\n" << e2e::ReadLog(dir / "log.txt");
    ASSERT_TRUE(WaitUntilDrawn(x, window, dir / "first.png")) << "the main menu was never drawn\n"
                                                              << e2e::ReadLog(dir / "log.txt");
    const auto skyShare = [&](const std::string& file) {
        EXPECT_EQ(std::system((x + "import -window " + window + " " + (dir / file).string()).c_str()), 0);
        const Picture p(dir / file);
        return static_cast<double>(p.Count(Box{{0.f, 0.f}, {1.f, 1.f}}, Sky)) / (p.width() * p.height());
    };
    ASSERT_GT(skyShare("shown.png"), 0.5) << "the main menu's sky";

    // The window has the focus; it is hidden, the pointer goes off it, and it is shown again.
    std::system((x + "xdotool windowfocus " + window + " mousemove 5 5").c_str());
    std::this_thread::sleep_for(300ms);
    std::system((x + "xdotool windowunmap " + window).c_str());
    std::this_thread::sleep_for(800ms);
    std::system((x + "xdotool windowmap " + window).c_str());
    double sky = 0;
    for (int i = 0; i < 20 && sky <= 0.5; ++i) { // a loaded machine may take a moment
        std::this_thread::sleep_for(300ms);
        sky = skyShare("shown-again.png");
    }
    EXPECT_GT(sky, 0.5) << "the game is drawn again, not a black window";
    EXPECT_EQ(program->Stop(10s), 0) << e2e::ReadLog(dir / "log.txt");
}

} // namespace
