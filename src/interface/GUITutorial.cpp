/*
 * Times the tutorial hint from stage changes and physics steps. Entering the game stage starts the
 * timer and activates this object; the physics step then waits for the timer or for the first
 * swing. Any other stage switches off both this object and the hint.
 */
#include "interface/GUITutorial.h"

#include "game/Zintor.h"
#include "gameplay/Saw.h"
#include "interface/StageSubscription.h"
#include "platform/core/SceneObject.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUITutorial::DescribeType(platform::TypeBuilder<GUITutorial>& t) {
    t.Base<platform::Behaviour>()
        .Field("TutorialObject", &GUITutorial::TutorialObject)
        .PrivateField("delay", &GUITutorial::delay)
        .Method("OnGameStageChange", &GUITutorial::OnGameStageChange);
}

void GUITutorial::OnStart() { SubscribeToStages<&GUITutorial::OnGameStageChange>(this); }

void GUITutorial::OnGameStageChange(GameStage stage) {
    if (stage == GameStage::InGame) {
        // Each change to InGame starts the full delay again.
        timer.Start(delay);
        gameObject().SetActive(true);
        return;
    }
    gameObject().SetActive(false);
    TutorialObject->SetActive(false);
}

void GUITutorial::OnPhysicsStep() {
    const Zintor* controller = Zintor::Instance();
    const Saw* saw = controller ? controller->saw.tryGet() : nullptr;
    // A last swing time of exactly 0 stands for no swing yet. A missing controller or saw ends the
    // hint just as a swing does.
    if (saw != nullptr && saw->LastSwingTime() == 0.f) {
        // The activeSelf check keeps the hint from being activated again on every step.
        if (timer.IsExpired() && !TutorialObject->activeSelf()) TutorialObject->SetActive(true);
        return;
    }
    gameObject().SetActive(false);
    TutorialObject->SetActive(false);
}

} // namespace Assets::Scripts::User::Interface::Graphics
