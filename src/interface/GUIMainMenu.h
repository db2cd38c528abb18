#pragma once
// The main menu with the best score.
#include <cstdint>

#include "game/GameStage.h"
#include "interface/GraphicalUserInterface.h"
#include "interface/UiRefs.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUIMainMenu : public GraphicalUserInterface {
    ZINTOR_REFLECT(GUIMainMenu)
public:
    platform::Ref<platform::UIText> bestScore;

    void SetBestScore(std::int32_t value);

    void OnGameStageChange(GameStage stage);
    void OnStart() override;
};

} // namespace Assets::Scripts::User::Interface::Graphics
