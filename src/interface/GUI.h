#pragma once
// The interface root: it shows what the game below announces (the account's score, best score and
// multiplier; the controller's input block, cloud speed, lost saw and quit dialog) and answers the
// controller's questions (which taps the screens keep, whether the quit dialog is open).
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "game/Zintor.h"
#include "interface/GraphicalUserInterface.h"
#include "interface/UiRefs.h"
#include "platform/core/Object.h"

class SawSkinSelect;

namespace Assets::Scripts::User::Interface::Graphics {

class GUIInfo;
class GUIMainMenu;
class GUIOverlay;
class GUIBackground;
class GUITutorial;
class GUIQuit;

class GUI : public GraphicalUserInterface, public Zintor::Screens {
    ZINTOR_REFLECT(GUI)
public:
    platform::Ref<GUIInfo> info;
    platform::Ref<GUIMainMenu> mainMenu;
    // Receives the score, best-score and multiplier calls.
    platform::Ref<GUIOverlay> overlay;
    // The clouds, moved by SetCloudSpeed.
    platform::Ref<GUIBackground> background;
    platform::Ref<GUITutorial> tutorial;
    platform::Ref<GUIQuit> quitMenu;
    // Active while input is disabled (it covers the interface and swallows presses).
    platform::Ref<platform::SceneObject> inputBloker;
    platform::Ref<::SawSkinSelect> sawSkinSelect;
    // Parts of the interface that keep a tap on them from the saw (the pause button and panel).
    std::vector<platform::Ref<platform::SceneObject>> tapShields;

    // The interface root, or nullptr while there is none.
    static GUI* Instance();

    // Plays the interface click (bound to buttons).
    void PlayClickSound();
    // A press on the play field: hands it to the controller, which swings the saw unless the tap
    // shields keep it.
    void PlayFieldTap();
    // Whether the topmost element under the pointer position lies in one of the tap shields.
    bool ShieldsTap(glm::vec2 pointerPosition) const override;

    bool DisableInput() const { return disableInput; }
    // Stores the value and shows or hides the input blocker with it.
    void SetDisableInput(bool value);

    void SetMultiplier(std::int32_t value);
    void SetScore(std::int32_t value);
    void SetBestScore(std::int32_t value);
    // The clouds' vertical speed factor (minus the block speed during a run, 0 otherwise).
    void SetCloudSpeed(float value);

    void ShowQuitMenu();
    void ToggleQuitMenu();
    bool QuitMenuIsVisible() const override;
    bool SawSkinSelectHasBeenInteractedWith() const;

    // The one interface root joins the announcements it shows and registers with the controller.
    void OnCreate() override;
    void OnDestroy() override;

private:
    void HideBackButton();

    static platform::Ref<GUI>& instance(); // this engine run's
    bool disableInput = false;
};

} // namespace Assets::Scripts::User::Interface::Graphics
