#pragma once
// The end-of-run dialog: the run's score, the best score and the saw's picture.
#include "game/GameStage.h"
#include "interface/UiRefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUIEnd : public platform::Behaviour {
    ZINTOR_REFLECT(GUIEnd)
public:
    // Both the elements and the background's object are active.
    bool Visible() const;
    void Toggle();
    // Shows the selected skin's picture, then the elements and the background.
    void Show();
    void Hide();

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

private:
    platform::Ref<platform::UIImage> background;
    platform::Ref<platform::SceneObject> elements;
    platform::Ref<platform::UIImage> sawImage;
    platform::Ref<platform::UIText> Score;
    platform::Ref<platform::UIText> BestScore;
};

} // namespace Assets::Scripts::User::Interface::Graphics
