/*
 * Log calls end up in the sink's sink_it_, which appends to a list under the mutex m; Messages
 * copies that list under the same mutex, and At and Errors filter the copy.
 */
#pragma once
// Collects what the engine log receives while it lives.
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "platform/core/Log.h"

namespace testing_support {

class LogCapture {
public:
    struct Message {
        spdlog::level::level_enum level;
        std::string text;
    };

    LogCapture() : sink_(std::make_shared<Sink>()) {
        platform::Log::SetEnabled(true);
        platform::Log::AddSink(sink_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { platform::Log::RemoveSink(sink_); }

    std::vector<Message> Messages() const {
        std::lock_guard lock(sink_->m);
        return sink_->messages;
    }
    // Matches the level exactly, not as a minimum: At(warn) leaves out err, and Errors leaves out
    // critical.
    std::vector<std::string> At(spdlog::level::level_enum level) const {
        std::vector<std::string> out;
        for (const auto& m : Messages())
            if (m.level == level) out.push_back(m.text);
        return out;
    }
    std::vector<std::string> Errors() const { return At(spdlog::level::err); }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        // Separate from the mutex base_sink holds around sink_it_, which is protected and so out
        // of LogCapture's reach.
        mutable std::mutex m;
        std::vector<Message> messages;

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::lock_guard lock(m);
            // The payload is a view into memory the sink doesn't own, so the text must be copied
            // to outlive this call.
            messages.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> sink_;
};

} // namespace testing_support
