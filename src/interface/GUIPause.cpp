/*
 * Keeps a run in one of three states through two flags: running (neither), panel up (`paused`), or
 * counting down (both). Pause stops game time and shows the panel, Resume swaps the panel for the
 * countdown routine, and the routine's end calls Clear, which lets time flow again. Clear also
 * serves every stage change, so it has to work from all three states.
 */
#include "interface/GUIPause.h"

#include <array>
#include <string>

#include "game/Game.h"
#include "interface/GUI.h"
#include "interface/StageSubscription.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace Assets::Scripts::User::Interface::Graphics {

namespace {
// Indexed by the digit itself; the countdown clamps its digit to 1..3, so slot 0 is not read.
const std::array<std::string, GUIPause::kCountdownSteps + 1> kDigits = {"", "1", "2", "3"};
} // namespace

void GUIPause::DescribeType(platform::TypeBuilder<GUIPause>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("background", &GUIPause::background, true)
        .PrivateField("elements", &GUIPause::elements, true)
        .PrivateField("countdown", &GUIPause::countdown, true)
        .PrivateField("pauseButton", &GUIPause::pauseButton, true)
        .Property("Paused", &GUIPause::Paused)
        .Property("CountingDown", &GUIPause::CountingDown)
        .Method("Pause", &GUIPause::Pause)
        .Method("Resume", &GUIPause::Resume)
        .Method("OnGameStageChange", &GUIPause::OnGameStageChange);
}

void GUIPause::OnStart() { SubscribeToStages<&GUIPause::OnGameStageChange>(this); }

void GUIPause::Pause() {
    if (Game::Stage() != GameStage::InGame) return;
    // A dying saw ends its run on its own; the input blocker would cover the panel's buttons.
    if (GUI* gui = GUI::Instance(); gui != nullptr && gui->DisableInput()) return;
    // Pausing again during the count must stop the routine, or it would run on behind the panel
    // and release game time.
    if (countingDown) {
        StopRoutine(countdownRoutine);
        countingDown = false;
    }
    paused = true;
    platform::Time::SetTimeScale(0.f);
    ShowPanel(true);
}

void GUIPause::Resume() {
    // A second press during the count is ignored, so two countdowns never run at once.
    if (!paused || countingDown) return;
    countingDown = true;
    ShowPanel(false);
    countdownRoutine = StartRoutine(CountDown());
}

platform::Routine GUIPause::CountDown() {
    // Unscaled time: game time stands still until the count is over.
    float left = kCountdownSeconds;
    constexpr float step = kCountdownSeconds / kCountdownSteps;
    while (left > 0.f) {
        // Rounds up in steps of 0.5 s: 1.5 left gives 3.999, digit 3; 1.0 left gives 2.999, digit
        // 2; 0.2 left gives 1.399, digit 1.
        int digit = static_cast<int>(left / step + 0.999f);
        digit = digit < 1 ? 1 : (digit > kCountdownSteps ? kCountdownSteps : digit);
        if (digit != shownStep) {
            shownStep = digit;
            countdown->SetText(kDigits[static_cast<std::size_t>(digit)]);
        }
        co_await platform::NextFrame{};
        left -= platform::Time::unscaledDeltaTime();
    }
    // Cleared first so that Clear does not stop the routine it is being called from.
    countingDown = false;
    Clear();
}

void GUIPause::ShowPanel(bool panel) {
    background->gameObject().SetActive(true);
    elements->SetActive(panel);
    countdown->gameObject().SetActive(!panel);
    // Forgetting the shown digit makes the next countdown write its first one again.
    if (panel) shownStep = 0;
    pauseButton->SetActive(false);
}

void GUIPause::Clear() {
    if (countingDown) StopRoutine(countdownRoutine);
    countingDown = false;
    // The time scale is put back only when a pause had stopped it.
    if (paused) platform::Time::SetTimeScale(1.f);
    paused = false;
    shownStep = 0;
    elements->SetActive(false);
    countdown->gameObject().SetActive(false);
    background->gameObject().SetActive(false);
    pauseButton->SetActive(Game::Stage() == GameStage::InGame);
}

void GUIPause::OnApplicationPause(bool pausing) {
    // Coming back leaves the run behind its panel: the player resumes it.
    if (pausing) Pause();
}

void GUIPause::OnGameStageChange(GameStage stage) {
    Clear();
    // The stage passed in has the last word over the one Clear read from the game.
    pauseButton->SetActive(stage == GameStage::InGame);
}

} // namespace Assets::Scripts::User::Interface::Graphics
