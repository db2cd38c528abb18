/*
 * Refreshes the menu's texts from the first player's account each time the main menu stage
 * arrives, then shows the menu; a starting run hides it. The best score's text and its centring go
 * together through SetBestScore, while the stats line is rebuilt in a string kept between calls.
 */
#include "interface/GUIMainMenu.h"

#include <charconv>
#include <string>

#include "game/Game.h"
#include "interface/StageSubscription.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUIMainMenu::DescribeType(platform::TypeBuilder<GUIMainMenu>& t) {
    t.Base<GraphicalUserInterface>()
        .Field("bestScore", &GUIMainMenu::bestScore)
        .Field("bestCaption", &GUIMainMenu::bestCaption)
        .Field("bestLine", &GUIMainMenu::bestLine)
        .Field("stats", &GUIMainMenu::stats)
        .Method("SetBestScore", &GUIMainMenu::SetBestScore)
        .Method("OnGameStageChange", &GUIMainMenu::OnGameStageChange);
}

void GUIMainMenu::OnStart() { SubscribeToStages<&GUIMainMenu::OnGameStageChange>(this); }

void GUIMainMenu::SetBestScore(std::int32_t value) {
    bestScore->SetText(std::to_string(value));
    // The centring measures the label, so it has to follow the new text.
    CentreBestLine();
}

void GUIMainMenu::CentreBestLine() {
    // The caption ends where the value begins, less a gap on each side of the line's middle: the
    // two texts' ink is centred when the line moves by half the difference of their widths.
    platform::UIText* caption = bestCaption.tryGet();
    platform::UIRect* line = bestLine.tryGet();
    if (caption == nullptr || line == nullptr) return;
    // With a caption 200 wide and a value 80 wide, the ink spans -200 to 80 around the middle; a
    // shift of 60 makes it -140 to 140.
    const float shift = 0.5f * (caption->preferredSize().x - bestScore->preferredSize().x);
    line->SetAnchoredPosition({shift, line->anchoredPosition().y});
}

void GUIMainMenu::ShowStats() {
    platform::UIText* label = stats.tryGet();
    if (label == nullptr) return;
    const PlenkLibrary::PlayerAccount& account = Game::Players()[0];
    auto appendNumber = [this](std::int32_t value) {
        // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run
        // out of room. It writes no terminator, hence the append by range.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        statsText.append(digits, end);
    };
    // Two fixed parts of 26 characters and two numbers of up to 11 make 48 at most, so the line
    // never outgrows this room.
    statsText.reserve(64);
    statsText.assign("GAMES ");
    appendNumber(account.GamesPlayed());
    statsText.append("   NEAR-MISS RECORD ");
    appendNumber(account.ConsecutiveNearMisses());
    label->SetText(statsText);
}

void GUIMainMenu::OnGameStageChange(GameStage stage) {
    switch (stage) {
    case GameStage::MainMenu:
        SetBestScore(Game::Players()[0].BestScore());
        ShowStats();
        gameObject().SetActive(true);
        break;
    case GameStage::InGame: gameObject().SetActive(false); break;
    // The end of a run leaves the menu's object as it is.
    case GameStage::LevelEnd: break;
    }
}

} // namespace Assets::Scripts::User::Interface::Graphics
