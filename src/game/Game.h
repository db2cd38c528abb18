#pragma once
// The game's frame: the current stage of play with the ordered list of stage handlers that every
// stage-following component joins, the three play-field objects, and the pointer tracker. Lives
// once in the scene; Game::Instance() makes one when there is none.
#include <vector>

#include "game/GameStage.h"
#include "game/MouseController.h"
#include "gameplay/GameBoundaries2D.h"
#include "gameplay/GameScreenArea2D.h"
#include "library/Delegate.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/routine/Routine.h"

namespace PlenkLibrary {
class PlayerController;
}

class Game : public platform::Behaviour {
    ZINTOR_REFLECT(Game)
public:
    // Called with the new stage; two handlers are equal when they call the same operation on the
    // same receiver.
    using StageHandler = PlenkLibrary::Delegate<GameStage>;

    Game();

    // Whether the platform's diagnostic log is on (the whole log, switched on creation).
    bool DebugLog = true;

    // The one Game; the first call made while none exists creates the scene object "Game" with a
    // Game (and so the play field). Never nullptr.
    static Game* Instance();

    // The current stage. While ChangeStage notifies the handlers it still holds the previous one:
    // handlers use their argument.
    static GameStage Stage();
    // Stage-following components append their handler here before their first update. The list
    // must not change while a stage change walks it.
    static std::vector<StageHandler>& StageEvents();

    // The play field of Instance(): the screen area, the inner ring (borders) and the outer ring
    // (boundaries).
    static platform::Ref<GameScreenArea2D> ScreenArea2D();
    static platform::Ref<GameBoundaries2D> Borders2D();
    static platform::Ref<GameBoundaries2D> Boundaries2D();
    // The pointer tracker on Instance()'s scene object.
    static platform::Ref<::MouseController> MouseController();
    // The player accounts; the game's player is Players()[0]. Exists before any component loads an
    // account, whatever the order in which the scene's components are created.
    static PlenkLibrary::PlayerController& Players();

    // Switches the stage now: cancels every pending delayed change, calls every handler in list
    // order with `stage`, then stores it. Changing to the current stage notifies again. A handler
    // that throws, or that adds or removes a stage handler, aborts the change (the latter with
    // std::logic_error) and the stage stays as it was.
    static void ChangeStage(GameStage stage);
    // A routine that switches the stage after `delay` seconds of scaled time unless another stage
    // change intervenes: any ChangeStage, or a later delayed change started at another physics
    // time. Creating it does nothing; the caller starts it on a host of its choice, and if that
    // host goes away first the change never happens.
    static platform::Routine ChangeStageDelayed(GameStage stage, float delay);

    // Makes Game the host of the library's chained routines (done at start-up; idempotent).
    static void InstallAsRoutineHost();

    // Erases every saved preference (a development command).
    void ResetPlayerPrefs();

    void OnCreate() override;

private:
    // Everything class-wide, made before its first use whatever the order of creation.
    struct ClassState;
    static ClassState& Class();
    // The stage handlers' list differs from the copy the walk started with.
    static bool StageEventsChanged(const std::vector<StageHandler>& walked);

    platform::Ref<GameScreenArea2D> screenArea2D;
    platform::Ref<GameBoundaries2D> borders2D;
    platform::Ref<GameBoundaries2D> boundaries2D;
    platform::Ref<::MouseController> mouseController;
};
