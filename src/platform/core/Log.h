#pragma once
// The engine's log: one spdlog logger behind a single on/off switch for the whole log.
#include <memory>
#include <spdlog/spdlog.h>

namespace platform {

class Log {
public:
    // Switches every message of the log on or off at once.
    static void SetEnabled(bool enabled);
    static bool Enabled();

    static spdlog::logger& Logger();
    // Adds a sink (tests capture messages this way).
    static void AddSink(std::shared_ptr<spdlog::sinks::sink> sink);
    static void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink);

    template <class... A> static void Debug(spdlog::format_string_t<A...> f, A&&... a) {
        if (Enabled()) Logger().debug(f, std::forward<A>(a)...);
    }
    template <class... A> static void Info(spdlog::format_string_t<A...> f, A&&... a) {
        if (Enabled()) Logger().info(f, std::forward<A>(a)...);
    }
    template <class... A> static void Warning(spdlog::format_string_t<A...> f, A&&... a) {
        if (Enabled()) Logger().warn(f, std::forward<A>(a)...);
    }
    template <class... A> static void Error(spdlog::format_string_t<A...> f, A&&... a) {
        if (Enabled()) Logger().error(f, std::forward<A>(a)...);
    }
};

} // namespace platform
