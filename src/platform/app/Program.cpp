#include "platform/app/Program.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

#include "platform/loop/Engine.h"
#include "platform/app/EngineTypes.h"
#include "platform/audio/AudioSubsystem.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Random.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlInput.h"
#include "platform/physics/Physics2DSubsystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/PreferenceStoreSubsystem.h"
#include "platform/ui/UIEvents.h"
#ifdef __EMSCRIPTEN__
#include "platform/loop/WebMainLoop.h"
#include "platform/store/IdbfsSync.h"
#endif

namespace platform {
namespace {

std::uint64_t SeedFor(const Options& o) {
    if (o.seedGiven) return o.seed;
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The subsystems in the order the frame loop calls them: saved data (closed last), input, the bot,
// physics, the interface's pointer dispatch, audio, drawing.
void AddSubsystems(Engine& engine, const Options& o, const GameHooks& hooks) {
    const std::filesystem::path dataDir = o.dataDir.empty() ? PreferenceStore::DefaultDataDir() : std::filesystem::path(o.dataDir);
    engine.AddSubsystem(std::make_unique<PreferenceStoreSubsystem>(std::make_unique<PreferenceStore>(dataDir)));
#ifdef __EMSCRIPTEN__
    engine.AddSubsystem(std::make_unique<IdbfsSync>(dataDir));
#endif

    const RendererOptions ro = RendererOptions::FromCommandLine(o.headless, o.screenshot, o.width, o.height, o.fullscreen);
    SdlInput* sdlInput = nullptr;
    if (ro.mode == RenderMode::Window) {
        try {
            sdlInput = static_cast<SdlInput*>(&engine.AddSubsystem(std::make_unique<SdlInput>()));
        } catch (const std::exception& e) {
            Log::Warning("no input from the window system ({}); playing without it", e.what());
        }
    }
    if (o.autoplay || o.headless) {
        auto& scripted = static_cast<ScriptedInput&>(engine.AddSubsystem(std::make_unique<ScriptedInput>()));
        if (o.autoplay && hooks.makeAutoplay) {
            if (auto bot = hooks.makeAutoplay(scripted)) engine.AddSubsystem(std::move(bot));
        }
    }
    engine.AddSubsystem(std::make_unique<Physics2DSubsystem>());
    engine.AddSubsystem(std::make_unique<UIEvents>());
    engine.AddSubsystem(AudioSubsystem::FromOptions(o.audio, o.audioOut));
    engine.AddSubsystem(std::make_unique<Renderer>(ro, sdlInput));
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
    Options options;
    if (auto code = ParseOptions(argc, argv, options)) return *code;
    try {
        Application::SetHeadless(options.headless);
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
        AddSubsystems(engine, options, hooks);

        RegisterEngineTypes();
        if (hooks.registerTypes) hooks.registerTypes();
        AssetDatabase& assets = AssetDatabase::Get();
        if (assets.root().empty()) assets.SetRoot(AssetDatabase::DefaultRoot());

        std::string sceneFile = options.scene;
        if (sceneFile.empty()) sceneFile = hooks.defaultScene;
        const bool sceneGiven = !options.scene.empty();
        std::error_code ec;
        const bool exists = std::filesystem::exists(sceneGiven ? std::filesystem::path(sceneFile) : assets.root() / sceneFile, ec) ||
                            std::filesystem::exists(assets.root() / sceneFile, ec);
        long frames = options.frames;
        if (!exists && !sceneGiven) {
            Log::Info("The game's scene is not built yet: running the engine loop headless for 3 seconds.");
            if (frames < 0) frames = static_cast<long>(3.0 / options.dt);
        } else {
            try {
                LoadScene(sceneFile, engine.scene());
            } catch (const TemplateError& e) {
                std::fprintf(stderr, "zintor: %s\n", e.what());
                return 2;
            } catch (const AssetError& e) {
                std::fprintf(stderr, "zintor: %s\n", e.what());
                return 2;
            }
        }
#ifdef __EMSCRIPTEN__
        RunInBrowser(std::move(enginePtr), frames, options.headless || DtGiven(argc, argv));
        return 0;
#else
        engine.Run(frames);
        return Application::ExitCode();
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zintor: %s\n", e.what());
        return 1;
    }
}

} // namespace platform
