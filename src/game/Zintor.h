#pragma once
// The game controller: begins and ends runs, returns to the main menu and quits; turns the play
// field's inner ring into a kill zone for the saw and its outer ring into a sink for anything that
// flies off; opens the quit dialog when the back key is held on the main menu.
#include <vector>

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
    // A tap: swings the saw. Does nothing without a live saw.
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

    static platform::Ref<Zintor>& instance(); // this engine run's
    // The current run has been counted as a game played.
    bool runCounted = false;
};
