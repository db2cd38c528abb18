#pragma once
// A component with frame, physics-step and contact hooks, and routines.
#include <cstdint>
#include <type_traits>

#include "platform/core/Component.h"
#include "platform/routine/Routine.h"

namespace platform {

class Collider2D;

// The hooks that are called only on the behaviours whose type has them.
enum BehaviourHook : std::uint8_t {
    kPhysicsStepHook = 1 << 0,
    kUpdateHook = 1 << 1,
    kLateUpdateHook = 1 << 2,
    kTriggerEnterHook = 1 << 3,
    kTriggerStayHook = 1 << 4,
    kTriggerExitHook = 1 << 5,
};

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

    // The hooks type T has: declared by T itself or by a class between it and Behaviour. Found once
    // per type, when its description is made, from the type of `&T::OnPhysicsStep`: it is a
    // pointer to a member of the class that declares the function (a comparison of pointers to
    // virtual functions would say nothing portable). A name the test cannot read (a private
    // override, an overload) counts as a hook, which only costs a visit. (A using-declaration of
    // Behaviour's own function in a class would hide an override in a class it derives from: don't.)
    template <class T> static constexpr std::uint8_t HooksOf() {
        using Frame = void (Behaviour::*)();
        using Contact = void (Behaviour::*)(Collider2D&);
        std::uint8_t hooks = 0;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnPhysicsStep), Frame>; }) hooks |= kPhysicsStepHook;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnUpdate), Frame>; }) hooks |= kUpdateHook;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnLateUpdate), Frame>; }) hooks |= kLateUpdateHook;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), Contact>; }) hooks |= kTriggerEnterHook;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerStay), Contact>; }) hooks |= kTriggerStayHook;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerExit), Contact>; }) hooks |= kTriggerExitHook;
        return hooks;
    }

private:
    friend class Scene;
    bool started_ = false;
};

} // namespace platform
