#pragma once
// The main menu with the best score, centred as one line with its caption, and under it the
// games played and the near-miss record.
#include <cstdint>
#include <string>

#include "game/GameStage.h"
#include "interface/GraphicalUserInterface.h"
#include "interface/UiRefs.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUIMainMenu : public GraphicalUserInterface {
    ZINTOR_REFLECT(GUIMainMenu)
public:
    platform::Ref<platform::UIText> bestScore;
    // The best-score line: its caption and the rectangle holding both labels (optional).
    platform::Ref<platform::UIText> bestCaption;
    platform::Ref<platform::UIRect> bestLine;
    // "GAMES n   NEAR-MISS RECORD m" (optional).
    platform::Ref<platform::UIText> stats;

    void SetBestScore(std::int32_t value);

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

private:
    void CentreBestLine();
    void ShowStats();

    // The stats line, written in place each time it is shown (its room is kept).
    std::string statsText;
};

} // namespace Assets::Scripts::User::Interface::Graphics
