/*
 * Installs the hooks the library needs from the game, then asks for each game type's description;
 * the results are dropped, as the calls matter only for making the types known.
 */
#include "game/GameTypes.h"

#include "game/Game.h"
#include "game/GameStage.h"
#include "game/MouseController.h"
#include "game/TouchController.h"
#include "game/Zintor.h"
#include "gameplay/GameBoundaries2D.h"
#include "gameplay/GameRect2D.h"
#include "gameplay/GameScreenArea2D.h"
#include "gameplay/ScreenExt.h"
#include "library/Extensions/Vector2Ext.h"

void RegisterGameTypes() {
    // Game::OnCreate sets the same source, so the order of the two does not matter.
    PlenkLibrary::Extensions::Vector2Ext::SetScreenBoundsSource(&ScreenExt::GetBounds);
    Game::InstallAsRoutineHost();
    platform::TypeOf<GameStage>();
    platform::TypeOf<Game>();
    platform::TypeOf<GameRect2D>();
    platform::TypeOf<GameScreenArea2D>();
    platform::TypeOf<GameBoundaries2D>();
    platform::TypeOf<MouseController::Button>();
    platform::TypeOf<MouseController>();
    platform::TypeOf<TouchController::Finger>();
    platform::TypeOf<TouchController>();
    platform::TypeOf<Zintor>();
}
