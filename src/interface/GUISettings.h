#pragma once
// The settings dialog: the sound switch, the vibration switch (shown only where the device can
// vibrate) and the tester-ribbon switch. The speaker icon beside the sound switch shows whether
// the sound is muted.
#include "game/GameStage.h"
#include "interface/UiRefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace platform {
class Sprite;
}

namespace Assets::Scripts::User::Interface::Graphics {

class GUISettings : public platform::Behaviour {
    ZINTOR_REFLECT(GUISettings)
public:
    platform::Ref<platform::UIToggle> muteToggle;
    platform::Ref<platform::UIToggle> testerRibbonToggle;

    bool Visible() const;
    void Toggle();
    void Show();
    void Hide();

    // Mutes or unmutes the master audio group; nothing is saved.
    void MuteSound(bool mute);
    // Saves the audio settings (and flushes the store).
    void SaveMute();
    // The account's ribbon setting = the ribbon toggle; the ribbon follows at once; the account
    // is saved.
    void SaveTesterRibbon();
    // The account's vibration setting = the vibration toggle; the account is saved.
    void SaveVibration();

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

private:
    void ShowSoundIcon();

    platform::Ref<platform::UIImage> background;
    // The speaker icon and its two pictures (optional).
    platform::Ref<platform::UIImage> soundIcon;
    const platform::Sprite* soundOnSprite = nullptr;
    const platform::Sprite* soundOffSprite = nullptr;
    platform::Ref<platform::SceneObject> elements;
    platform::Ref<platform::SceneObject> testerRibbonControl;
    // The vibration row and its switch (optional).
    platform::Ref<platform::SceneObject> vibrationControl;
    platform::Ref<platform::UIToggle> vibrationToggle;
};

} // namespace Assets::Scripts::User::Interface::Graphics
