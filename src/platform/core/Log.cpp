#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace platform {
namespace {
std::atomic<bool> g_enabled{true};

std::shared_ptr<spdlog::logger> MakeLogger() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("zintor", sink);
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    logger->set_level(spdlog::level::info);
    return logger;
}
} // namespace

void Log::SetEnabled(bool enabled) { g_enabled = enabled; }
bool Log::Enabled() { return g_enabled; }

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
