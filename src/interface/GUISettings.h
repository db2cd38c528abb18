#pragma once
// The settings dialog: the sound switch and the tester-ribbon switch.
#include "game/GameStage.h"
#include "interface/UiRefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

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
    platform::Ref<platform::UIImage> background;
    platform::Ref<platform::SceneObject> elements;
    platform::Ref<platform::SceneObject> testerRibbonControl;
};

} // namespace Assets::Scripts::User::Interface::Graphics
