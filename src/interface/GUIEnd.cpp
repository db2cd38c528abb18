#include "interface/GUIEnd.h"

#include <string>

#include "game/Game.h"
#include "interface/StageSubscription.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"
#include "player/SawSkinItem.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUIEnd::DescribeType(platform::TypeBuilder<GUIEnd>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("background", &GUIEnd::background, true)
        .PrivateField("elements", &GUIEnd::elements, true)
        .PrivateField("sawImage", &GUIEnd::sawImage, true)
        .PrivateField("Score", &GUIEnd::Score, true)
        .PrivateField("BestScore", &GUIEnd::BestScore, true)
        .Property("Visible", &GUIEnd::Visible)
        .Method("Toggle", &GUIEnd::Toggle)
        .Method("Show", &GUIEnd::Show)
        .Method("Hide", &GUIEnd::Hide)
        .Method("OnGameStageChange", &GUIEnd::OnGameStageChange);
}

void GUIEnd::OnStart() { SubscribeToStages<&GUIEnd::OnGameStageChange>(this); }

bool GUIEnd::Visible() const { return elements->activeSelf() && background->gameObject().activeSelf(); }

void GUIEnd::Toggle() {
    if (Visible()) Hide();
    else Show();
}

void GUIEnd::Show() {
    sawImage->SetSprite(Game::Players()[0].SelectedSkin().sprite);
    elements->SetActive(true);
    background->gameObject().SetActive(true);
}

void GUIEnd::Hide() {
    elements->SetActive(false);
    background->gameObject().SetActive(false);
}

void GUIEnd::OnGameStageChange(GameStage stage) {
    if (stage != GameStage::LevelEnd) {
        Hide();
        return;
    }
    const PlenkLibrary::PlayerAccount& account = Game::Players()[0];
    Score->SetText(std::to_string(account.Score()));
    BestScore->SetText(std::to_string(account.BestScore()));
    Show();
}

} // namespace Assets::Scripts::User::Interface::Graphics
