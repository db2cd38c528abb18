#include "platform/core/Time.h"

#include <chrono>

namespace platform {
namespace {
Time::State g_time;
}

Time::State& Time::MutableState() { return g_time; }
void Time::ResetState(double step) {
    g_time = State{};
    g_time.physicsStep = step;
}

float Time::time() { return static_cast<float>(g_time.inPhysicsStep ? g_time.physicsTime : g_time.time); }
float Time::unscaledTime() { return static_cast<float>(g_time.unscaledTime); }
float Time::physicsTime() { return static_cast<float>(g_time.physicsTime); }
float Time::physicsUnscaledTime() { return static_cast<float>(g_time.physicsUnscaledTime); }
float Time::deltaTime() {
    return static_cast<float>(g_time.inPhysicsStep ? g_time.physicsStep : g_time.deltaTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(g_time.unscaledDeltaTime); }
float Time::physicsStep() { return static_cast<float>(g_time.physicsStep); }
float Time::realtimeSinceStartup() { return static_cast<float>(g_time.realtime); }
float Time::timeScale() { return static_cast<float>(g_time.timeScale); }
void Time::SetTimeScale(float scale) { g_time.timeScale = scale < 0.f ? 0.0 : scale; }
std::uint64_t Time::frameCount() { return g_time.frameCount; }
std::uint64_t Time::physicsStepCount() { return g_time.physicsSteps; }
bool Time::inPhysicsStep() { return g_time.inPhysicsStep; }
double Time::timeD() { return g_time.inPhysicsStep ? g_time.physicsTime : g_time.time; }
double Time::unscaledTimeD() { return g_time.unscaledTime; }
double Time::realtimeD() { return g_time.realtime; }

MonotonicClock::MonotonicClock()
    : start_(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                 .count()) {}

double MonotonicClock::Now() {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    return static_cast<double>(now - start_) * 1e-9;
}

} // namespace platform
