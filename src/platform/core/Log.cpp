#include "platform/core/Log.h"

#include <algorithm>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "platform/core/EngineContext.h"

namespace platform {
namespace {

std::shared_ptr<spdlog::logger> MakeLogger() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("zintor", sink);
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    logger->set_level(spdlog::level::info);
    return logger;
}
} // namespace

// Whether messages are written is the engine run's (the game's debug switch sets it); where they
// go is the process's.
void Log::SetEnabled(bool enabled) { EngineContext::Current().logEnabled = enabled; }
bool Log::Enabled() { return EngineContext::Current().logEnabled; }

spdlog::logger& Log::Logger() {
    static std::shared_ptr<spdlog::logger> logger = MakeLogger();
    return *logger;
}

void Log::AddSink(std::shared_ptr<spdlog::sinks::sink> sink) { Logger().sinks().push_back(std::move(sink)); }

void Log::RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
    auto& sinks = Logger().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

} // namespace platform
