#pragma once
// The run's score label. It pops once per run, at the first point that beats the previous best;
// the run's first SetScore re-arms the pop.
#include <cstdint>

#include "interface/UiRefs.h"
#include "platform/core/Behaviour.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUIScore : public platform::Behaviour {
    ZINTOR_REFLECT(GUIScore)
public:
    // The score's object: carries the text label and the animator with the state "ScalePop".
    platform::Ref<platform::SceneObject> ScoreObject;

    void Show();
    void Hide();
    // Plays "ScalePop" on the score's animator.
    void Pop();
    // Label = value; re-arms the pop.
    void SetScore(std::int32_t value);
    // Label = value; pops when armed.
    void SetBestScore(std::int32_t value);

    void OnCreate() override;

protected:
    platform::Ref<platform::UIText> ScoreValue;
    platform::Ref<platform::Animator> ScoreAnimation;
    std::int32_t PopAnimationId = 0;

private:
    bool _scoreBested = false;
};

} // namespace Assets::Scripts::User::Interface::Graphics
