/*
 * Opens and closes the quit dialog by switching two objects together, its elements and its dimming
 * background. Toggle decides from their actual active flags through Visible, so no separate flag
 * can drift from what is on screen. Any stage change closes the dialog.
 */
#include "interface/GUIQuit.h"

#include "interface/StageSubscription.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIImage.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUIQuit::DescribeType(platform::TypeBuilder<GUIQuit>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("background", &GUIQuit::background, true)
        .PrivateField("elements", &GUIQuit::elements, true)
        .Property("Visible", &GUIQuit::Visible)
        .Method("Toggle", &GUIQuit::Toggle)
        .Method("Show", &GUIQuit::Show)
        .Method("Hide", &GUIQuit::Hide)
        .Method("OnGameStageChange", &GUIQuit::OnGameStageChange);
}

void GUIQuit::OnStart() { SubscribeToStages<&GUIQuit::OnGameStageChange>(this); }

// With just one of the two active the dialog counts as hidden, so Toggle then completes it instead
// of closing it.
bool GUIQuit::Visible() const { return elements->activeSelf() && background->gameObject().activeSelf(); }

void GUIQuit::Toggle() {
    if (Visible()) Hide();
    else Show();
}

void GUIQuit::Show() {
    if (!elements->activeSelf()) elements->SetActive(true);
    platform::SceneObject& back = background->gameObject();
    if (!back.activeSelf()) back.SetActive(true);
}

void GUIQuit::Hide() {
    elements->SetActive(false);
    background->gameObject().SetActive(false);
}

// The stage's value does not matter: even a change to the main menu starts with the dialog closed.
void GUIQuit::OnGameStageChange(GameStage /*stage*/) { Hide(); }

} // namespace Assets::Scripts::User::Interface::Graphics
