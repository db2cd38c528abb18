#include "interface/GUIMainMenu.h"

#include <string>

#include "game/Game.h"
#include "interface/StageSubscription.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIText.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUIMainMenu::DescribeType(platform::TypeBuilder<GUIMainMenu>& t) {
    t.Base<GraphicalUserInterface>()
        .Field("bestScore", &GUIMainMenu::bestScore)
        .Method("SetBestScore", &GUIMainMenu::SetBestScore)
        .Method("OnGameStageChange", &GUIMainMenu::OnGameStageChange);
}

void GUIMainMenu::OnStart() { SubscribeToStages<&GUIMainMenu::OnGameStageChange>(this); }

void GUIMainMenu::SetBestScore(std::int32_t value) { bestScore->SetText(std::to_string(value)); }

void GUIMainMenu::OnGameStageChange(GameStage stage) {
    switch (stage) {
    case GameStage::MainMenu:
        SetBestScore(Game::Players()[0].BestScore());
        gameObject().SetActive(true);
        break;
    case GameStage::InGame: gameObject().SetActive(false); break;
    case GameStage::LevelEnd: break;
    }
}

} // namespace Assets::Scripts::User::Interface::Graphics
