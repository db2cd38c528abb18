#pragma once
// Keeps the running routines of a scene and resumes them at the frame loop's resume points.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/routine/Routine.h"

namespace platform {

class Component;
struct LifeToken;

struct RoutineRecord {
    Routine::Handle coro = nullptr;
    RoutineScheduler* scheduler = nullptr;
    Component* host = nullptr;
    std::uint32_t generation = 1;
    bool active = false;
    bool running = false;
    bool stopRequested = false;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::uint64_t since = 0; // frame or physics step count when the wait began
    std::function<bool()> predicate;
    RoutineRecord* awaited = nullptr;
    std::uint32_t awaitedGeneration = 0;
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& host, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Component& host);
    void StopEverything();

    // Resume points of the frame loop.
    void ResumeAfterPhysicsStep();
    void ResumeFrame();
    void ResumeEndOfFrame();

    std::size_t runningCount() const;

private:
    friend struct NextFrame;
    RoutineRecord* Acquire();
    RoutineRecord* MakeRecord(); // a new record of this scheduler, listed
    void Resume(RoutineRecord* r);
    void Finish(RoutineRecord* r);
    void Compact();
    template <class Pred> void ResumeWhere(Pred ready);

    std::vector<std::unique_ptr<RoutineRecord>> records_;
    std::vector<RoutineRecord*> free_;
    std::vector<RoutineRecord*> active_;
    int passDepth_ = 0;
    bool needsCompact_ = false;
};

} // namespace platform
