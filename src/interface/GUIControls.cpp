/*
 * Shows a group of elements while a run is on and hides it otherwise, driven by the game stage it
 * subscribes to at start.
 */
#include "interface/GUIControls.h"

#include "interface/StageSubscription.h"
#include "platform/core/SceneObject.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUIControls::DescribeType(platform::TypeBuilder<GUIControls>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("elements", &GUIControls::elements, true)
        .Property("Visible", &GUIControls::Visible)
        .Method("Toggle", &GUIControls::Toggle)
        .Method("Show", &GUIControls::Show)
        .Method("Hide", &GUIControls::Hide)
        .Method("OnGameStageChange", &GUIControls::OnGameStageChange);
}

void GUIControls::OnStart() { SubscribeToStages<&GUIControls::OnGameStageChange>(this); }

bool GUIControls::Visible() const { return gameObject().activeSelf(); }

void GUIControls::Toggle() {
    if (Visible()) Hide();
    else Show();
}

// Switches the child group, not this component's own object, so the component itself stays active
// and can receive later stage changes.
void GUIControls::Show() { elements->SetActive(true); }

void GUIControls::Hide() { elements->SetActive(false); }

// Any stage other than InGame hides the elements, including stages added later.
void GUIControls::OnGameStageChange(GameStage stage) {
    if (stage == GameStage::InGame) Show();
    else Hide();
}

} // namespace Assets::Scripts::User::Interface::Graphics
