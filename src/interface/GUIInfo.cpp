/*
 * Shows its own object only on the main menu, following the stage subscription made in OnStart,
 * and opens the separate dialog object on request.
 */
#include "interface/GUIInfo.h"

#include "interface/StageSubscription.h"
#include "platform/core/SceneObject.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUIInfo::DescribeType(platform::TypeBuilder<GUIInfo>& t) {
    t.Base<GraphicalUserInterface>()
        .PrivateField("dialog", &GUIInfo::dialog, true)
        .Method("ToggleDialog", &GUIInfo::ToggleDialog)
        .Method("OnGameStageChange", &GUIInfo::OnGameStageChange);
}

void GUIInfo::OnStart() { SubscribeToStages<&GUIInfo::OnGameStageChange>(this); }

void GUIInfo::ToggleDialog() {
    if (dialog->activeSelf()) return;
    // Scale is set before activation, so the dialog appears at full size whatever scale it was
    // left with.
    dialog->transform().SetLocalScale(glm::vec3(1.f, 1.f, 1.f));
    dialog->SetActive(true);
}

void GUIInfo::OnGameStageChange(GameStage stage) { gameObject().SetActive(stage == GameStage::MainMenu); }

} // namespace Assets::Scripts::User::Interface::Graphics
