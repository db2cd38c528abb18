#pragma once
// Pausing a run: the pause button of the run's overlay, and the application going to the
// background (a window that loses focus or is minimised, a hidden page), stop game time behind the
// "PAUSED" panel. Its resume button counts 3-2-1 over a second and a half of unscaled time before
// game time flows again; its home button is bound to the controller's MainMenu in the scene. Only a
// run pauses: on the main menu and the end panel the pause does nothing, and every stage change
// takes a pause away with the time scale put back.
//
// The back key is not touched here: during a run it does nothing, paused or not.
#include "game/GameStage.h"
#include "interface/UiRefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/routine/Routine.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUIPause : public platform::Behaviour {
    ZINTOR_REFLECT(GUIPause)
public:
    static constexpr float kCountdownSeconds = 1.5f;
    static constexpr int kCountdownSteps = 3;

    // Stops game time and shows the panel (during a run, while input is on); from the countdown it
    // goes back to the panel.
    void Pause();
    // Starts the countdown from the panel; game time flows when it ends.
    void Resume();
    // The run is paused: the panel is up or the countdown runs.
    bool Paused() const { return paused; }
    bool CountingDown() const { return countingDown; }

    void OnGameStageChange(GameStage stage);
    void OnApplicationPause(bool pausing) override;
    void OnStart() override;

private:
    platform::Routine CountDown();
    void ShowPanel(bool panel);
    void Clear();

    // The dimmed field behind the panel and the countdown.
    platform::Ref<platform::UIImage> background;
    // The "PAUSED" panel with its resume and home buttons.
    platform::Ref<platform::SceneObject> elements;
    // The countdown's digit.
    platform::Ref<platform::UIText> countdown;
    // The overlay's pause button, shown during a run while the run is not paused.
    platform::Ref<platform::SceneObject> pauseButton;

    bool paused = false;
    bool countingDown = false;
    int shownStep = 0;
    platform::RoutineHandle countdownRoutine;
};

} // namespace Assets::Scripts::User::Interface::Graphics
