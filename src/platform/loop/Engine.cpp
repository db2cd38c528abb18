#include "platform/loop/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Application.h"
#include "platform/loop/StartupMarks.h"

namespace platform {

Engine::Engine(std::unique_ptr<Clock> clock, double physicsStep)
    : clock_(clock ? std::move(clock) : std::make_unique<VirtualClock>()) {
    if (EngineContext::Current().engine) throw std::logic_error("only one engine may run at a time");
    EngineContext::Adopt(context_, *this);
    Time::ResetState(physicsStep);
    Application::ResetQuit();
    scene_ = std::make_unique<Scene>();
    Scene::SetActive(scene_.get());
    lastNow_ = 0;
}

Engine::~Engine() {
    Shutdown();
    scene_.reset();
    // Last added, first gone: a subsystem may lean on those added before it (the renderer on the
    // window, the window on the event pump).
    while (!subsystems_.empty()) subsystems_.pop_back();
    Scene::SetActive(nullptr);
    clock_.reset();
    // The facilities' and the game's state for this run goes with the context.
    EngineContext::Release(context_);
}

Engine& Engine::Current() {
    Engine* engine = EngineContext::Current().engine;
    if (!engine) throw std::logic_error("no engine is running");
    return *engine;
}
Engine* Engine::CurrentPtr() { return EngineContext::Current().engine; }

Scene& Engine::ResetScene() {
    Scene::SetActive(nullptr);
    scene_.reset();
    scene_ = std::make_unique<Scene>();
    Scene::SetActive(scene_.get());
    return *scene_;
}

Subsystem& Engine::AddSubsystem(std::unique_ptr<Subsystem> s) {
    subsystems_.push_back(std::move(s));
    return *subsystems_.back();
}

void Engine::AdvanceClocks() {
    Time::State& t = Time::MutableState();
    const double now = clock_->Now();
    double delta = now - lastNow_;
    lastNow_ = now;
    if (delta < 0) delta = 0;
    if (delta > kMaxFrameDelta) delta = kMaxFrameDelta;
    ++t.frameCount;
    t.unscaledDeltaTime = delta;
    t.unscaledTime += delta;
    t.deltaTime = delta * t.timeScale;
    t.time += t.deltaTime;
    t.realtime = now;
}

void Engine::Frame() {
    Scene& s = *scene_;
    Time::State& t = Time::MutableState();

    // A window in the background: sleep on its events, and let no game time pass meanwhile.
    bool paused = false;
    for (auto& sub : subsystems_) paused |= sub->Paused();
    t.inBackground = paused;
    if (paused) {
        const bool leaving = !wasPaused_;
        if (leaving) {
            // Behaviours hear of it once, and what they put up for it is drawn before the sleep.
            wasPaused_ = true;
            s.RunApplicationPause(true);
            for (auto& sub : subsystems_) sub->Render(s);
        }
        for (auto& sub : subsystems_) sub->PumpEvents(s);
        // A window that can still be seen goes on showing the paused game (after every wake).
        bool seen = false;
        for (auto& sub : subsystems_) seen |= sub->SeenWhilePaused();
        if (seen && !leaving)
            for (auto& sub : subsystems_) sub->Render(s);
        for (auto& sub : subsystems_) sub->WaitWhilePaused();
        return;
    }
    if (wasPaused_) {
        wasPaused_ = false;
        lastNow_ = clock_->Now(); // the time spent away does not count
        s.RunApplicationPause(false);
    }
    bool covered = false;
    for (auto& sub : subsystems_) covered |= sub->Covered();
    if (covered != wasCovered_) {
        wasCovered_ = covered;
        s.RunApplicationPause(covered);
    }

    for (auto& sub : subsystems_) sub->PumpEvents(s);
    AdvanceClocks();
    const bool first = t.frameCount == 1;
    s.RunPendingStarts();
    if (first) MarkStartup("first frame: starts");

    constexpr double kEpsilon = 1e-9;
    // Where the frame began on both clocks: each step's unscaled time is the unscaled moment at
    // which the scaled clock reached the step, found on the frame's own scale.
    const double frameStartTime = t.time - t.deltaTime;
    const double frameStartUnscaled = t.unscaledTime - t.unscaledDeltaTime;
    while (static_cast<double>(t.physicsSteps + 1) * t.physicsStep <= t.time + kEpsilon) {
        ++t.physicsSteps;
        t.physicsTime = static_cast<double>(t.physicsSteps) * t.physicsStep;
        t.physicsUnscaledTime = t.deltaTime > 0
            ? frameStartUnscaled + std::clamp((t.physicsTime - frameStartTime) / t.deltaTime, 0.0, 1.0) * t.unscaledDeltaTime
            : t.unscaledTime;
        t.inPhysicsStep = true;
        struct StepGuard {
            bool& flag;
            ~StepGuard() { flag = false; }
        } guard{t.inPhysicsStep};
        s.RunPhysicsStep();
        s.routines().ResumeAfterPhysicsStep();
        for (auto& sub : subsystems_) sub->PhysicsStep(s);
    }

    for (auto& sub : subsystems_) sub->InterfaceDispatch(s);
    s.RunUpdate();
    s.routines().ResumeFrame();
    s.RunLateUpdate();
    if (first) MarkStartup("first frame: updates");
    for (auto& sub : subsystems_) sub->Render(s);
    if (first) MarkStartup("first frame: drawn");
    s.routines().ResumeEndOfFrame();
    s.ReleaseDestroyed();
    for (auto& sub : subsystems_) sub->FrameEnd(s);
}

long Engine::Run(long maxFrames) {
    long frames = 0;
    while (!Application::IsQuitting() && (maxFrames < 0 || frames < maxFrames)) {
        Frame();
        ++frames;
    }
    Shutdown();
    return frames;
}

void Engine::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Behaviours save first, while every facility (the store above all) is still open.
    scene_->RunApplicationQuit();
    // In reverse order of adding, so facilities added first (saved data) close last.
    for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it) (*it)->Shutdown(*scene_);
}

} // namespace platform
