#pragma once
// The information dialog of the main menu.
#include "game/GameStage.h"
#include "interface/GraphicalUserInterface.h"
#include "interface/UiRefs.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUIInfo : public GraphicalUserInterface {
    ZINTOR_REFLECT(GUIInfo)
public:
    // Opens the dialog at its full size when it is closed; does nothing while it is open (closing
    // it is up to the dialog's own controls).
    void ToggleDialog();

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

private:
    platform::Ref<platform::SceneObject> dialog;
};

} // namespace Assets::Scripts::User::Interface::Graphics
