/*
 * Writes the run's score into a label and plays its pop animation when a best score first comes
 * in. OnCreate has to run before the setters, since it fetches the label and animator they use.
 * `_scoreBested` links the two setters: SetScore clears it and SetBestScore sets it.
 */
#include "interface/GUIScore.h"

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/render/Animator.h"
#include "platform/ui/UIText.h"

namespace Assets::Scripts::User::Interface::Graphics {

namespace {
constexpr const char* kPopState = "ScalePop";
}

void GUIScore::DescribeType(platform::TypeBuilder<GUIScore>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("_scoreBested", &GUIScore::_scoreBested)
        .PrivateField("ScoreValue", &GUIScore::ScoreValue)
        .PrivateField("ScoreAnimation", &GUIScore::ScoreAnimation)
        .PrivateField("PopAnimationId", &GUIScore::PopAnimationId)
        .Field("ScoreObject", &GUIScore::ScoreObject)
        .Method("Show", &GUIScore::Show)
        .Method("Hide", &GUIScore::Hide)
        .Method("Pop", &GUIScore::Pop);
}

void GUIScore::OnCreate() {
    ScoreValue = ScoreObject->GetComponent<platform::UIText>();
    ScoreAnimation = ScoreObject->GetComponent<platform::Animator>();
    // The state's name is resolved to its id once, and Pop reuses the id.
    PopAnimationId = platform::Animator::StateId(kPopState);
}

void GUIScore::Show() { ScoreObject->SetActive(true); }

void GUIScore::Hide() { ScoreObject->SetActive(false); }

void GUIScore::Pop() { ScoreAnimation->Play(PopAnimationId, 0, 0.f); }

void GUIScore::SetScore(std::int32_t value) {
    ScoreValue->SetText(std::to_string(value));
    _scoreBested = false;
}

void GUIScore::SetBestScore(std::int32_t value) {
    ScoreValue->SetText(std::to_string(value));
    // After SetScore(9), calls with 10, 11 and 12 all change the text, but only 10 pops.
    if (!_scoreBested) {
        Pop();
        _scoreBested = true;
    }
}

} // namespace Assets::Scripts::User::Interface::Graphics
