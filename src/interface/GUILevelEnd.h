#pragma once
// The second end-of-run panel: the ending dialog with the run's score and the best score.
#include "game/GameStage.h"
#include "interface/GraphicalUserInterface.h"
#include "interface/UiRefs.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUILevelEnd : public GraphicalUserInterface {
    ZINTOR_REFLECT(GUILevelEnd)
public:
    platform::Ref<platform::UIText> Score;
    platform::Ref<platform::UIText> BestScore;

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

private:
    platform::Ref<platform::SceneObject> EndingDialog;
};

} // namespace Assets::Scripts::User::Interface::Graphics
