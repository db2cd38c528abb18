#pragma once
// A component with frame, physics-step and contact hooks, and routines.
#include "platform/core/Component.h"
#include "platform/routine/Routine.h"

namespace platform {

class Collider2D;

class Behaviour : public Component {
    ZINTOR_REFLECT(Behaviour)
public:
    Behaviour() { isBehaviour_ = true; }

    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnTriggerEnter(Collider2D& /*other*/) {}
    virtual void OnTriggerStay(Collider2D& /*other*/) {}
    virtual void OnTriggerExit(Collider2D& /*other*/) {}
    // The program is about to end (window closed, Quit): the last moment to save, before the
    // engine's facilities shut down.
    virtual void OnApplicationQuit() {}
    // The application went to the background (true: the window lost focus or was minimised, the
    // page was hidden) or came back (false). While it is away the loop runs no phases and no time
    // passes; what the game shows when told `true` is drawn once before the loop sleeps.
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Runs the routine's first step inside this call; it then resumes on its waits until it ends,
    // this component is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    bool started() const { return started_; }

private:
    friend class Scene;
    bool started_ = false;
};

} // namespace platform
