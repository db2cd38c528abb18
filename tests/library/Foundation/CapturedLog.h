/*
 * Adds an in-memory sink to the engine log on construction and removes it on destruction, so a
 * test creates one before the calls it checks and then compares Messages() with what it expects.
 */
#pragma once
// Collects the messages the engine log receives while it lives.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "platform/core/Log.h"

namespace foundation_test {

class CapturedLog {
public:
    struct Message {
        spdlog::level::level_enum level;
        std::string text;
        friend bool operator==(const Message&, const Message&) = default;
    };

    CapturedLog() : sink(std::make_shared<Sink>()) {
        platform::Log::SetEnabled(true);
        platform::Log::AddSink(sink);
    }
    // A copy would share the sink, and the first of the two to go would remove it for both.
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    ~CapturedLog() { platform::Log::RemoveSink(sink); }

    std::vector<Message> Messages() const {
        // Copies under the lock, so a message logged meanwhile on another thread cannot change the
        // list halfway.
        std::lock_guard lock(sink->m);
        return sink->messages;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        mutable std::mutex m;
        std::vector<Message> messages;

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::lock_guard lock(m);
            // The payload is a view that need not outlast this call, so its text is copied.
            messages.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> sink;
};

} // namespace foundation_test
