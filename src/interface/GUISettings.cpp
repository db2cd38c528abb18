/*
 * Shows the settings dialog and carries its switches over to the audio manager and the first
 * player's account. Show fills the ribbon and vibration switches from the account, while the mute
 * switch is set once in OnStart; the Save methods take the opposite way, from switch to account to
 * storage. The speaker icon is drawn from the master group's state rather than from the switch, so
 * ShowSoundIcon has to follow a change of that state.
 */
#include "interface/GUISettings.h"

#include "audio/AudioManager.h"
#include "game/Game.h"
#include "interface/GUI.h"
#include "interface/GUIOverlay.h"
#include "interface/StageSubscription.h"
#include "library/Audio/AudioGroup.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Vibration.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIToggle.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"

namespace Assets::Scripts::User::Interface::Graphics {

namespace {

// Throws instead of returning null, so callers can chain on the result without a check.
AudioManager& Audio() {
    AudioManager* manager = AudioManager::Instance();
    if (manager == nullptr) throw platform::MissingObjectError("the audio manager does not exist");
    return *manager;
}

GUIOverlay& Overlay() {
    GUI* gui = GUI::Instance();
    if (gui == nullptr) throw platform::MissingObjectError("the interface root (GUI) does not exist");
    return *gui->overlay;
}

} // namespace

void GUISettings::DescribeType(platform::TypeBuilder<GUISettings>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("background", &GUISettings::background, true)
        .PrivateField("elements", &GUISettings::elements, true)
        .Field("muteToggle", &GUISettings::muteToggle)
        .PrivateField("testerRibbonControl", &GUISettings::testerRibbonControl, true)
        .PrivateField("soundIcon", &GUISettings::soundIcon, true)
        .PrivateField("soundOnSprite", &GUISettings::soundOnSprite, true)
        .PrivateField("soundOffSprite", &GUISettings::soundOffSprite, true)
        .Field("testerRibbonToggle", &GUISettings::testerRibbonToggle)
        .PrivateField("vibrationControl", &GUISettings::vibrationControl, true)
        .PrivateField("vibrationToggle", &GUISettings::vibrationToggle, true)
        .Property("Visible", &GUISettings::Visible)
        .Method("Toggle", &GUISettings::Toggle)
        .Method("Show", &GUISettings::Show)
        .Method("Hide", &GUISettings::Hide)
        .Method("MuteSound", &GUISettings::MuteSound)
        .Method("SaveMute", &GUISettings::SaveMute)
        .Method("SaveTesterRibbon", &GUISettings::SaveTesterRibbon)
        .Method("SaveVibration", &GUISettings::SaveVibration)
        .Method("OnGameStageChange", &GUISettings::OnGameStageChange);
}

void GUISettings::OnStart() {
    SubscribeToStages<&GUISettings::OnGameStageChange>(this);
    // The switch is on when the sound is muted, not when it is heard.
    muteToggle->SetIsOn(Audio().Master().Muted());
    ShowSoundIcon();
}

void GUISettings::ShowSoundIcon() {
    platform::UIImage* icon = soundIcon.tryGet();
    if (icon == nullptr) return;
    const platform::Sprite* sprite = Audio().Master().Muted() ? soundOffSprite : soundOnSprite;
    // With no picture set for the current state, the icon keeps the one it has.
    if (sprite != nullptr) icon->SetSprite(sprite);
}

bool GUISettings::Visible() const { return elements->activeSelf() && background->gameObject().activeSelf(); }

void GUISettings::Toggle() {
    // Visible needs both parts, so with only one of them active a toggle completes the dialog
    // instead of closing it.
    if (Visible()) Hide();
    else Show();
}

void GUISettings::Show() {
    elements->SetActive(true);
    background->gameObject().SetActive(true);
    // The ribbon control is switched separately from `elements`, here and in Hide; a new way of
    // opening or closing the dialog must handle both.
    testerRibbonControl->SetActive(true);
    testerRibbonToggle->SetIsOn(Game::Players()[0].TesterRibbonShown());
    if (platform::SceneObject* row = vibrationControl.tryGet()) {
        // Asked at each opening: without vibration the row is hidden and its switch left
        // untouched.
        const bool available = platform::Vibration::Available();
        row->SetActive(available);
        // Set without notifying, so that filling in the saved value does not pass for a change by
        // the player.
        if (platform::UIToggle* toggle = vibrationToggle.tryGet(); toggle && available)
            toggle->SetIsOnWithoutNotify(Game::Players()[0].VibrationOn());
    }
    Overlay().UpdateTesterRibbon();
    ShowSoundIcon();
}

void GUISettings::Hide() {
    elements->SetActive(false);
    background->gameObject().SetActive(false);
    testerRibbonControl->SetActive(false);
    if (platform::SceneObject* row = vibrationControl.tryGet()) row->SetActive(false);
}

void GUISettings::MuteSound(bool mute) {
    // The group changes first because the icon is drawn from it; the other order would show the
    // old state.
    Audio().Master().SetMuted(mute);
    ShowSoundIcon();
}

void GUISettings::SaveMute() { Audio().SaveSettings(); }

void GUISettings::SaveTesterRibbon() {
    PlenkLibrary::PlayerAccount& account = Game::Players()[0];
    // The account must be set before the overlay refreshes, since the ribbon is read from there.
    account.SetTesterRibbonShown(testerRibbonToggle->isOn());
    Overlay().UpdateTesterRibbon();
    account.Save();
}

void GUISettings::SaveVibration() {
    platform::UIToggle* toggle = vibrationToggle.tryGet();
    if (toggle == nullptr) return;
    PlenkLibrary::PlayerAccount& account = Game::Players()[0];
    account.SetVibrationOn(toggle->isOn());
    account.Save();
}

// Any stage change closes the dialog, whichever stage comes.
void GUISettings::OnGameStageChange(GameStage /*stage*/) { Hide(); }

} // namespace Assets::Scripts::User::Interface::Graphics
