#pragma once
// The tutorial hint: shows up `delay` seconds of scaled time into a run while the player has not
// tapped yet, and goes away for the rest of the run at the first swing.
#include "game/GameStage.h"
#include "interface/UiRefs.h"
#include "library/Timer.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUITutorial : public platform::Behaviour {
    ZINTOR_REFLECT(GUITutorial)
public:
    platform::Ref<platform::SceneObject> TutorialObject;

    void OnGameStageChange(GameStage stage);
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    PlenkLibrary::Timer timer;
    float delay = 2.f;
};

} // namespace Assets::Scripts::User::Interface::Graphics
