#pragma once
// An engine facility that takes part in the frame loop (input, physics, interface, rendering,
// audio, saved data). The engine calls every subsystem at each of its phases, in the order added.
namespace platform {

class Scene;

class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual const char* name() const = 0;

    virtual void PumpEvents(Scene&) {} // frame start: events into Input
    virtual void PhysicsStep(Scene&) {} // inside each physics step, after OnPhysicsStep and its routines
    virtual void InterfaceDispatch(Scene&) {} // after the physics steps: pointer to the interface
    virtual void Render(Scene&) {} // after late update
    virtual void FrameEnd(Scene&) {} // after destroyed objects are released
    virtual void Shutdown(Scene&) {} // the program ends, in reverse order of adding (saving happens here)

    // While true the loop neither advances time nor runs phases (window minimised or unfocused, page
    // hidden). Each change is told to the behaviours (Behaviour::OnApplicationPause), and when it
    // begins the subsystems render once more, so what the game put up for it is on screen.
    virtual bool Paused() const { return false; }
    // While paused, the game can still be seen (a window that has only lost focus): the loop keeps
    // drawing it each time it wakes, since the window system may have lost the picture (a window
    // shown again after it was hidden). Only a game nobody can see (minimised, hidden) rests.
    virtual bool SeenWhilePaused() const { return false; }
    // Blocks until something may have changed Paused() (sleeps on window events).
    virtual void WaitWhilePaused() {}
    // While true the game is out of the player's sight though its frames go on (a phone held
    // sideways shows a card over it): the behaviours hear each change as a pause
    // (Behaviour::OnApplicationPause), so a run waits behind its pause panel.
    virtual bool Covered() const { return false; }
};

} // namespace platform
