#pragma once
// The interface root: the singleton other subsystems reach to update the score, the multiplier and
// the cloud speed, to open the quit dialog and to block input.
#include <cstdint>
#include <vector>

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

class GUI : public GraphicalUserInterface {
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
    // A press on the play field (bound to the pointer's button-down): swings the saw, unless the
    // topmost element under the pointer lies in one of the tap shields, which swallow it.
    void PlayFieldTap();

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
    bool QuitMenuIsVisible() const;
    bool SawSkinSelectHasBeenInteractedWith() const;

    void OnCreate() override;

private:
    static platform::Ref<GUI>& instance(); // this engine run's
    bool disableInput = false;
};

} // namespace Assets::Scripts::User::Interface::Graphics
