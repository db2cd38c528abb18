/*
 * Answers questions about game time from the one Time::State held by the current engine context.
 * The getters read that state and narrow it to float, while the forms ending in D keep the
 * doubles. The frame loop writes it through MutableState. MonotonicClock stands apart from this
 * state and counts the seconds since its own construction.
 */
#include "platform/core/Time.h"

#include <chrono>

#include "platform/core/EngineContext.h"

namespace platform {
namespace {
// The clocks of the current engine run.
Time::State& S() { return EngineContext::Current().time; }
} // namespace

Time::State& Time::MutableState() { return S(); }
void Time::ResetState(double step) {
    // Resets first, since State{} carries its own step length and would overwrite the one given.
    // The time scale returns to 1.
    S() = State{};
    S().physicsStep = step;
}

float Time::time() { return static_cast<float>(S().inPhysicsStep ? S().physicsTime : S().time); }
float Time::unscaledTime() { return static_cast<float>(S().unscaledTime); }
float Time::physicsTime() { return static_cast<float>(S().physicsTime); }
float Time::physicsUnscaledTime() { return static_cast<float>(S().physicsUnscaledTime); }
float Time::deltaTime() { return static_cast<float>(S().inPhysicsStep ? S().physicsStep : S().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(S().unscaledDeltaTime); }
float Time::physicsStep() { return static_cast<float>(S().physicsStep); }
float Time::realtimeSinceStartup() { return static_cast<float>(S().realtime); }
float Time::timeScale() { return static_cast<float>(S().timeScale); }
// Time can be stopped but not reversed: -0.5 is stored as 0, and standsStill() then returns true.
void Time::SetTimeScale(float scale) { S().timeScale = scale < 0.f ? 0.0 : scale; }
std::uint64_t Time::frameCount() { return S().frameCount; }
std::uint64_t Time::physicsStepCount() { return S().physicsSteps; }
bool Time::inPhysicsStep() { return S().inPhysicsStep; }
bool Time::standsStill() { return S().inBackground || S().timeScale <= 0.0; }
double Time::timeD() { return S().inPhysicsStep ? S().physicsTime : S().time; }
double Time::unscaledTimeD() { return S().unscaledTime; }
double Time::realtimeD() { return S().realtime; }

MonotonicClock::MonotonicClock()
    : start_(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count()) {}

double MonotonicClock::Now() {
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // Subtracting whole nanoseconds before converting keeps small differences exact; 1500000000
    // gives 1.5.
    return static_cast<double>(now - start_) * 1e-9;
}

} // namespace platform
