#pragma once
// The game controller: begins and ends runs, returns to the main menu and quits; turns the play
// field's inner ring into a kill zone for the saw and its outer ring into a sink for anything that
// flies off; opens the quit dialog when the back key is held on the main menu; takes the pointer's
// taps to the saw.
//
// The controller calls down (the saw, the spawner, the account) and hears the saw's points and
// death through the saw's announcements. What the screens must know it announces (input blocked,
// the clouds' speed, the saw lost, the quit dialog), and what it must ask of them (whether a tap
// belongs to the screens, whether the quit dialog is open) it asks through Screens, which the
// interface root implements and registers.
#include <vector>

#include <glm/vec2.hpp>

#include "library/Delegate.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace platform {
class Collider2D;
class SceneObject;
} // namespace platform
class Saw;
class StickSpawner;

class Zintor : public platform::Behaviour {
    ZINTOR_REFLECT(Zintor)
public:
    using Action = PlenkLibrary::Delegate<>;
    using SwitchHandler = PlenkLibrary::Delegate<bool>;
    using SpeedHandler = PlenkLibrary::Delegate<float>;
    using Handler = PlenkLibrary::Delegate<>;

    // What the controller asks of the screens.
    class Screens {
    public:
        // A tap at this pointer position (pixels) belongs to the screens (the pause button and
        // panel), not to the saw.
        virtual bool ShieldsTap(glm::vec2 pointerPosition) const = 0;
        virtual bool QuitMenuIsVisible() const = 0;

    protected:
        ~Screens() = default;
    };

    // Registers the screens the controller asks (one at a time; nullptr: none). Without screens
    // no tap is shielded and the quit dialog counts as closed. Kept for this engine run.
    static void SetScreens(Screens* screens);
    // Unregisters `screens` if they are the registered ones.
    static void RemoveScreens(const Screens& screens);

    // The controller's announcements to the screens, in list order (this engine run's lists).
    // Input is blocked (true) as the saw starts to die and given back (false) a frame after.
    static std::vector<SwitchHandler>& InputEvents();
    // The clouds' vertical speed: minus the blocks' speed as a run begins, 0 as it ends.
    static std::vector<SpeedHandler>& CloudSpeedEvents();
    // The run's saw is gone; the run ends now.
    static std::vector<Handler>& SawLostEvents();
    // The back key on the main menu: the quit dialog opens.
    static std::vector<Handler>& QuitMenuEvents();

    Zintor();

    // Run at every physics step, in order; entries stay in the list.
    std::vector<Action> actions;
    // The column of stick blocks.
    platform::Ref<StickSpawner> spawner;
    // Each run's saw is cloned at this object's world position and rotation.
    platform::Ref<platform::SceneObject> startLocation;
    // The current run's saw; kept after it is destroyed (then it is gone).
    platform::Ref<Saw> saw;

    // The controller; nullptr until it has been created.
    static Zintor* Instance() { return instance().tryGet(); }

    // Starts a new run (ending one still on).
    void Begin();
    // Finishes the current run: counts it, saves the account and shows the end of the run
    // (after cinematicDelay seconds of scaled time when it is not 0).
    void End(float cinematicDelay);
    // Back to the main menu (ending a run still on).
    void MainMenu();
    // A tap (bound to the pointer tracker's press): swings the saw, unless the screens shield the
    // pointer's position. Does nothing without a live saw.
    void Swing();
    // Ends the run once the saw is gone.
    void CheckEndConditions();
    // Ends the application.
    void Quit();

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnApplicationQuit() override;

private:
    void BorderEnter(platform::Collider2D& other);
    void BoundaryEnter(platform::Collider2D& other);
    // The saw's announcements: a point, the start of its death, its death.
    void SawPoint(Saw& s);
    void SawDying(Saw& s);
    void SawDied(Saw& s);

    static platform::Ref<Zintor>& instance(); // this engine run's
    // The current run has been counted as a game played.
    bool runCounted = false;
};
