#pragma once
// The settings dialog: the sound switch and the tester-ribbon switch. The speaker icon beside the
// sound switch shows whether the sound is muted.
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
};

} // namespace Assets::Scripts::User::Interface::Graphics
