#pragma once
// The elements shown only during a run.
#include "game/GameStage.h"
#include "interface/UiRefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUIControls : public platform::Behaviour {
    ZINTOR_REFLECT(GUIControls)
public:
    // Whether this component's own object is active (Show and Hide switch `elements`).
    bool Visible() const;
    void Toggle();
    void Show();
    void Hide();

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

private:
    platform::Ref<platform::SceneObject> elements;
};

} // namespace Assets::Scripts::User::Interface::Graphics
