#include "platform/app/Program.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/app/EngineTypes.h"
#include "platform/audio/AudioSubsystem.h"
#include "platform/core/Application.h"
#include "platform/core/Describe.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Random.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlInput.h"
#include "platform/loop/Engine.h"
#include "platform/loop/StartupMarks.h"
#include "platform/physics/Physics2DSubsystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneReadAhead.h"
#include "platform/store/PreferenceStoreSubsystem.h"
#include "platform/ui/UIEvents.h"
#include "platform/window/EventPump.h"
#include "platform/window/Window.h"
#ifdef __EMSCRIPTEN__
#include "platform/loop/WebMainLoop.h"
#include "platform/store/IdbfsSync.h"
#endif

namespace platform {
namespace {

// A fatal error on the terminal, line by line, with no raw bytes of whatever file it quotes.
void PrintError(std::string_view what) {
    // The piece after the last newline is printed as well, so an empty message still gives one
    // line and "a\nb" gives two.
    while (true) {
        const std::size_t end = what.find('\n');
        std::fprintf(stderr, "zintor: %s\n", Printable(what.substr(0, end)).c_str());
        // This must come before remove_prefix: npos + 1 wraps to 0, which would remove nothing and
        // repeat the last line forever.
        if (end == std::string_view::npos) break;
        what.remove_prefix(end + 1);
    }
}

// The flag decides, not the value, so --seed 0 really seeds with 0. Without --seed the steady
// clock's tick count is used, which varies between runs.
std::uint64_t SeedFor(const Options& o) {
    if (o.seedGiven) return o.seed;
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The subsystems in the order the frame loop calls them: saved data (closed last), the window's
// events, the window and its input, the bot, physics, the interface's pointer dispatch, audio,
// drawing. The saved data is opened on a worker (a first start creates the file and syncs it
// several times) while the window and its renderer open, and joins the loop first. The window's
// renderer goes on opening on a worker while the scene loads (Renderer::FinishOpening).
Renderer& AddSubsystems(Engine& engine, const Options& o, const GameHooks& hooks) {
    const std::filesystem::path dataDir = o.dataDir.empty() ? PreferenceStore::DefaultDataDir() : std::filesystem::path(o.dataDir);
#ifdef __EMSCRIPTEN__
    constexpr auto kOpenStore = std::launch::deferred; // no threads in the page
#else
    constexpr auto kOpenStore = std::launch::async;
#endif
    std::future<std::unique_ptr<PreferenceStore>> opening =
        std::async(kOpenStore, [dataDir] { return std::make_unique<PreferenceStore>(dataDir); });
    std::vector<std::unique_ptr<Subsystem>> subsystems;

    RendererOptions ro = RendererOptions::FromCommandLine(o.headless, o.screenshot, o.width, o.height);
    ro.windowRequired = o.frames < 0;
    ro.recordDraws = o.recordDraws;
    ro.openOnWorker = true;
    Window* window = nullptr;
    if (ro.mode == RenderMode::Window) {
        try {
            auto pump = std::make_unique<EventPump>();
            WindowOptions wo;
            wo.width = o.width;
            wo.height = o.height;
            wo.fullscreen = o.fullscreen;
            std::unique_ptr<Window> opened = Window::Create(wo, *pump);
            window = opened.get();
            auto input = std::make_unique<SdlInput>(*pump);
            subsystems.push_back(std::move(pump));
            subsystems.push_back(std::move(opened));
            subsystems.push_back(std::move(input));
            MarkStartup("window");
        } catch (const std::exception& e) {
            Log::Warning("no input from the window system ({}); playing without it", e.what());
        }
    }
    if (o.autoplay || o.headless) {
        auto scripted = std::make_unique<ScriptedInput>();
        ScriptedInput& feed = *scripted;
        subsystems.push_back(std::move(scripted));
        if (o.autoplay && hooks.makeAutoplay) {
            if (auto bot = hooks.makeAutoplay(feed)) subsystems.push_back(std::move(bot));
        }
    }
    subsystems.push_back(std::make_unique<Physics2DSubsystem>());
    subsystems.push_back(std::make_unique<UIEvents>());
    subsystems.push_back(AudioSubsystem::FromOptions(o.audio, o.audioOut));
    MarkStartup("audio");
    auto renderer = std::make_unique<Renderer>(ro, window);
    Renderer& drawing = *renderer;
    subsystems.push_back(std::move(renderer));
    MarkStartup("renderer");

    engine.AddSubsystem(std::make_unique<PreferenceStoreSubsystem>(opening.get()));
    MarkStartup("store");
#ifdef __EMSCRIPTEN__
    engine.AddSubsystem(std::make_unique<IdbfsSync>(dataDir));
#endif
    for (auto& s : subsystems) engine.AddSubsystem(std::move(s));
    return drawing;
}

#ifdef __EMSCRIPTEN__
bool DtGiven(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--dt" || std::string_view(argv[i]).starts_with("--dt=")) return true;
    return false;
}
#endif

} // namespace

int RunMain(int argc, char** argv, const GameHooks& hooks) {
    MarkStartup("main");
    Options options;
    if (auto code = ParseOptions(argc, argv, options)) return *code;
    try {
        const std::uint64_t seed = SeedFor(options);
        Random::InitState(seed);
        if (hooks.seed) hooks.seed(seed);

        std::unique_ptr<Clock> clock;
        if (options.headless) clock = std::make_unique<VirtualClock>(options.dt);
#ifdef __EMSCRIPTEN__
        // A page run with a given frame time (its tests) plays on the virtual clock, in the window.
        else if (DtGiven(argc, argv)) clock = std::make_unique<VirtualClock>(options.dt);
#endif
        else clock = std::make_unique<MonotonicClock>();
        // On the heap: in a page the engine outlives this function.
        auto enginePtr = std::make_unique<Engine>(std::move(clock));
        Engine& engine = *enginePtr;
        AssetDatabase& assets = AssetDatabase::Get();
        if (assets.root().empty()) assets.SetRoot(AssetDatabase::DefaultRoot());
        std::string sceneFile = options.scene;
        if (sceneFile.empty()) sceneFile = hooks.defaultScene;
        const bool sceneGiven = !options.scene.empty();
        std::error_code ec;
        const bool exists = std::filesystem::exists(sceneGiven ? std::filesystem::path(sceneFile) : assets.root() / sceneFile, ec) ||
            std::filesystem::exists(assets.root() / sceneFile, ec);
        // The scene's files are read on a worker while the window and its renderer open.
        std::optional<SceneReadAhead> readAhead;
        if (exists || sceneGiven) readAhead.emplace(sceneFile);

        Renderer& renderer = AddSubsystems(engine, options, hooks);
        RegisterEngineTypes();
        if (hooks.registerTypes) hooks.registerTypes();
        MarkStartup("types");

        long frames = options.frames;
        if (!exists && !sceneGiven) {
            Log::Info("The game's scene is not built yet: running the engine loop headless for 3 seconds.");
            if (frames < 0) frames = static_cast<long>(3.0 / options.dt);
        } else {
            try {
                LoadScene(sceneFile, engine.scene());
                readAhead.reset(); // what the load did not take goes now
                MarkStartup("scene");
                renderer.PrepareFirstFrame(engine.scene());
            } catch (const TemplateError& e) {
                PrintError(e.what());
                return 2;
            } catch (const AssetError& e) {
                PrintError(e.what());
                return 2;
            }
        }
        // Nothing but the load has run on this thread since the window opened: the loop may now
        // pump the window's events and draw.
        renderer.FinishOpening();
#ifdef __EMSCRIPTEN__
        RunInBrowser(std::move(enginePtr), frames, options.headless || DtGiven(argc, argv));
        return 0;
#else
        engine.Run(frames);
        return Application::ExitCode();
#endif
    } catch (const std::exception& e) {
        PrintError(e.what());
        return 1;
    }
}

} // namespace platform
