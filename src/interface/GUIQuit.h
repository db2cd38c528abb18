#pragma once
// The quit dialog (also opened by the back key on the main menu).
#include "game/GameStage.h"
#include "interface/UiRefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUIQuit : public platform::Behaviour {
    ZINTOR_REFLECT(GUIQuit)
public:
    bool Visible() const;
    void Toggle();
    // Activates the elements and the background's object, each only if it is inactive.
    void Show();
    void Hide();

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

private:
    platform::Ref<platform::UIImage> background;
    platform::Ref<platform::SceneObject> elements;
};

} // namespace Assets::Scripts::User::Interface::Graphics
