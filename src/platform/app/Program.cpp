#include "platform/app/Program.h"

#include <chrono>
#include <exception>

#include "platform/app/Engine.h"
#include "platform/app/Options.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace platform {

int RunMain(int argc, char** argv) {
    Options options;
    if (auto code = ParseOptions(argc, argv, options)) return *code;
    try {
        Application::SetHeadless(options.headless);
        const std::uint64_t seed = options.seedGiven
                                       ? options.seed
                                       : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        Random::InitState(seed);
        std::unique_ptr<Clock> clock;
        if (options.headless) clock = std::make_unique<VirtualClock>(options.dt);
        else clock = std::make_unique<MonotonicClock>();
        Engine engine(std::move(clock));
        long frames = options.frames;
        if (frames < 0) {
            Log::Info("The game's scene is not built yet: running the engine loop headless for 3 seconds.");
            frames = static_cast<long>(3.0 / options.dt);
        }
        engine.Run(frames);
        return Application::ExitCode();
    } catch (const std::exception& e) {
        Log::Logger().error("zintor: {}", e.what());
        return 1;
    }
}

} // namespace platform
