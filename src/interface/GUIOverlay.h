#pragma once
// The in-run overlay: the score, the multiplier label, the back button, the settings button of the
// main menu and the tester ribbon.
#include <cstdint>

#include "game/GameStage.h"
#include "interface/GraphicalUserInterface.h"
#include "interface/UiRefs.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUIEnd;
class GUISettings;
class GUIScore;

class GUIOverlay : public GraphicalUserInterface {
    ZINTOR_REFLECT(GUIOverlay)
public:
    // TesterRibbon follows the account's TesterRibbonShown.
    void UpdateTesterRibbon();
    void HideBackButton();
    void ToggleEndMenu();
    void ToggleSettings();
    void SetScore(std::int32_t value);
    void SetBestScore(std::int32_t value);
    // Up to 1: no text and no glow; above: "<value>X" with the glow running.
    void SetMultiplier(std::int32_t value);

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

protected:
    platform::Ref<GUIEnd> EndMenu;
    platform::Ref<GUISettings> SettingsMenu;
    // Shown only on the main menu.
    platform::Ref<platform::SceneObject> Settings;
    platform::Ref<platform::SceneObject> Back;
    platform::Ref<platform::SceneObject> TesterRibbon;
    // Its object also carries a ScaleGlow.
    platform::Ref<platform::UIText> MultiplierValue;
    platform::Ref<GUIScore> Score;
};

} // namespace Assets::Scripts::User::Interface::Graphics
