#pragma once
// The frame loop: one Frame() runs the phases in their fixed order over the active scene.
//
// What a back end provides: the loop's driver. The desktop calls Frame() until a quit request;
// the page hands Frame() to the browser's animation frames (WebMainLoop). The clock is the
// engine's: monotonic in a window, virtual with a fixed step in headless runs and tests.
#include <memory>
#include <vector>

#include "platform/core/EngineContext.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/loop/Subsystem.h"

namespace platform {

class Engine {
public:
    static constexpr double kMaxFrameDelta = 1.0 / 3.0;

    // A virtual clock (fixed frame step) when none is given. The engine takes over the current
    // context (what was set up before it carries in); when it ends, every value kept there goes
    // and the next engine starts from a fresh context.
    explicit Engine(std::unique_ptr<Clock> clock = nullptr, double physicsStep = 0.02);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentPtr();

    EngineContext& context() { return context_; }

    Scene& scene() { return *scene_; }
    // Replaces the scene (the old one is torn down first) and makes it the active scene.
    Scene& ResetScene();

    Subsystem& AddSubsystem(std::unique_ptr<Subsystem> s);
    template <class T> T* GetSubsystem() const {
        for (const auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    Clock& clock() { return *clock_; }

    void Frame();
    // Runs frames until Application::Quit, or until `maxFrames` frames (when >= 0) have run.
    // Then shuts the subsystems down. Returns the number of frames run.
    long Run(long maxFrames = -1);
    void Shutdown();

private:
    void AdvanceClocks();

    EngineContext context_; // first in, last out: every member below may use it while it goes
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    double lastNow_ = 0;
    bool shutDown_ = false;
    bool wasCovered_ = false;
    bool wasPaused_ = false;
};

} // namespace platform
