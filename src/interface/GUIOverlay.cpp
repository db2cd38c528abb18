/*
 * Passes score, multiplier and menu calls on to the widgets of the run's overlay and switches its
 * buttons by game stage. It keeps no values of its own: numbers go straight to the labels, and the
 * ribbon is read from the first player's account whenever it is refreshed. OnStart subscribes to
 * the stages, and from then on OnGameStageChange decides which of the buttons and the score are
 * visible.
 */
#include "interface/GUIOverlay.h"

#include <string>

#include "game/Game.h"
#include "interface/GUIEnd.h"
#include "interface/GUIScore.h"
#include "interface/GUISettings.h"
#include "interface/StageSubscription.h"
#include "library/Puppeteer/ScaleGlow.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIText.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUIOverlay::DescribeType(platform::TypeBuilder<GUIOverlay>& t) {
    t.Base<GraphicalUserInterface>()
        .PrivateField("EndMenu", &GUIOverlay::EndMenu, true)
        .PrivateField("SettingsMenu", &GUIOverlay::SettingsMenu, true)
        .PrivateField("Settings", &GUIOverlay::Settings, true)
        .PrivateField("Back", &GUIOverlay::Back, true)
        .PrivateField("TesterRibbon", &GUIOverlay::TesterRibbon, true)
        .PrivateField("MultiplierValue", &GUIOverlay::MultiplierValue, true)
        .PrivateField("Score", &GUIOverlay::Score, true)
        .Method("UpdateTesterRibbon", &GUIOverlay::UpdateTesterRibbon)
        .Method("HideBackButton", &GUIOverlay::HideBackButton)
        .Method("ToggleEndMenu", &GUIOverlay::ToggleEndMenu)
        .Method("ToggleSettings", &GUIOverlay::ToggleSettings)
        .Method("SetScore", &GUIOverlay::SetScore)
        .Method("SetBestScore", &GUIOverlay::SetBestScore)
        .Method("SetMultiplier", &GUIOverlay::SetMultiplier)
        .Method("OnGameStageChange", &GUIOverlay::OnGameStageChange);
}

void GUIOverlay::OnStart() { SubscribeToStages<&GUIOverlay::OnGameStageChange>(this); }

// Reads the account, not a toggle, so a changed setting must be stored there before this is
// called.
void GUIOverlay::UpdateTesterRibbon() { TesterRibbon->SetActive(Game::Players()[0].TesterRibbonShown()); }

void GUIOverlay::HideBackButton() { Back->SetActive(false); }

void GUIOverlay::ToggleEndMenu() { EndMenu->Toggle(); }

void GUIOverlay::ToggleSettings() { SettingsMenu->Toggle(); }

void GUIOverlay::SetScore(std::int32_t value) { Score->SetScore(value); }

// Writes the same label as SetScore; the two differ in what they do to the label's pop, so they
// are not interchangeable.
void GUIOverlay::SetBestScore(std::int32_t value) { Score->SetBestScore(value); }

void GUIOverlay::SetMultiplier(std::int32_t value) {
    // Looked up before the value is examined, so a label without a ScaleGlow throws even for a
    // multiplier of 1.
    auto* glow = MultiplierValue->gameObject().GetComponent<PlenkLibrary::Puppeteer::ScaleGlow>();
    if (glow == nullptr)
        throw platform::MissingObjectError("the multiplier label " + MultiplierValue->gameObject().Path() + " has no ScaleGlow");
    if (value <= 1) {
        MultiplierValue->SetText("");
        glow->Stop();
        return;
    }
    glow->Begin(1.25f, 1.f);
    MultiplierValue->SetText(std::to_string(value) + "X");
}

// The ribbon is refreshed at every stage, before the switch, so an account setting changed in
// between shows up here.
void GUIOverlay::OnGameStageChange(GameStage stage) {
    UpdateTesterRibbon();
    switch (stage) {
    case GameStage::MainMenu:
        Settings->SetActive(true);
        Back->SetActive(false);
        Score->Hide();
        break;
    case GameStage::InGame:
        Settings->SetActive(false);
        Back->SetActive(true);
        Score->Show();
        break;
    // Settings and Back stay as the previous stage left them: after a run, Back is still active
    // unless HideBackButton was called.
    case GameStage::LevelEnd: Score->Hide(); break;
    }
}

} // namespace Assets::Scripts::User::Interface::Graphics
