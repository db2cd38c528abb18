/*
 * Opens the ending dialog when the stage becomes LevelEnd and closes it on every other stage.
 * OnStart subscribes to the stages, and each opening reads both scores afresh from the first
 * player's account, so nothing is cached here.
 */
#include "interface/GUILevelEnd.h"

#include <string>

#include "game/Game.h"
#include "interface/StageSubscription.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIText.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUILevelEnd::DescribeType(platform::TypeBuilder<GUILevelEnd>& t) {
    t.Base<GraphicalUserInterface>()
        .PrivateField("EndingDialog", &GUILevelEnd::EndingDialog, true)
        .Field("Score", &GUILevelEnd::Score)
        .Field("BestScore", &GUILevelEnd::BestScore)
        .Method("OnGameStageChange", &GUILevelEnd::OnGameStageChange);
}

void GUILevelEnd::OnStart() { SubscribeToStages<&GUILevelEnd::OnGameStageChange>(this); }

void GUILevelEnd::OnGameStageChange(GameStage stage) {
    if (stage != GameStage::LevelEnd) {
        EndingDialog->SetActive(false);
        return;
    }
    const PlenkLibrary::PlayerAccount& account = Game::Players()[0];
    // Both labels are written while the dialog may still be inactive, so it does not open with the
    // previous run's numbers.
    Score->SetText(std::to_string(account.Score()));
    BestScore->SetText(std::to_string(account.BestScore()));
    EndingDialog->SetActive(true);
    EndingDialog->transform().SetLocalScale(glm::vec3(1.f, 1.f, 1.f));
}

} // namespace Assets::Scripts::User::Interface::Graphics
