#pragma once
// The clocks the game reads. Inside, time is counted in 64 bits (doubles, and physics steps as an
// integer count) and handed out as floats, so long sessions do not drift.
#include <cstdint>

namespace platform {

class Time {
public:
    // Scaled game time of the current frame; inside a physics step, the time that step began.
    static float time();
    static float unscaledTime();
    // Scaled time at which the current or latest physics step began.
    static float physicsTime();
    // Unscaled time at which the current or latest physics step began.
    static float physicsUnscaledTime();
    // The frame's scaled step; inside a physics step, the physics step length.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float physicsStep();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static std::uint64_t frameCount();
    static std::uint64_t physicsStepCount();
    static bool inPhysicsStep();
    // The frame being begun lets no game time pass: the application is in the background (the loop
    // takes its events without advancing the clocks) or the time scale is 0.
    static bool standsStill();

    // Precise values for the engine's own bookkeeping.
    static double timeD();
    static double unscaledTimeD();
    static double realtimeD();

    // The clocks, written only by the frame loop.
    struct State {
        double time = 0, unscaledTime = 0, physicsTime = 0, physicsUnscaledTime = 0;
        double deltaTime = 0, unscaledDeltaTime = 0, realtime = 0;
        double physicsStep = 0.02, timeScale = 1;
        std::uint64_t frameCount = 0, physicsSteps = 0;
        bool inPhysicsStep = false;
        bool inBackground = false; // the loop's current frame is one of the background's
    };
    static State& MutableState();
    static void ResetState(double physicsStep = 0.02);
};

// Where real time comes from: the monotonic clock in a window, a virtual clock in tests and
// headless runs (each frame advances by a fixed step, so every run repeats exactly).
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the clock started, read once per frame.
    virtual double Now() = 0;
};

class MonotonicClock final : public Clock {
public:
    MonotonicClock();
    double Now() override;

private:
    std::int64_t start_;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double frameStep = 1.0 / 60.0) : step_(frameStep) {}
    double Now() override {
        now_ += step_;
        return now_;
    }
    void SetStep(double s) { step_ = s; }
    double step() const { return step_; }

private:
    double step_;
    double now_ = 0;
};

} // namespace platform
