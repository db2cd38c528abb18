/*
 * Connects the rest of the game to the interface panels. Score, best score and multiplier go to
 * the overlay, the cloud speed to the background, and quit calls to the quit menu. These forwards
 * use their references without a check, so the fields must be assigned before the first call. A
 * tap on the play field goes the other way, from the interface to the saw.
 */
#include "interface/GUI.h"

#include "audio/AudioManager.h"
#include "game/Zintor.h"
#include "interface/GUIBackground.h"
#include "interface/GUIInfo.h"
#include "interface/GUIMainMenu.h"
#include "interface/GUIOverlay.h"
#include "interface/GUIQuit.h"
#include "interface/GUITutorial.h"
#include "interface/SawSkinSelect.h"
#include "library/Audio/AudioSampler.h"
#include "library/Singleton.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIGraphic.h"

namespace Assets::Scripts::User::Interface::Graphics {

platform::Ref<GUI>& GUI::instance() { return PlenkLibrary::Singleton<GUI>::Slot(); }

void GUI::DescribeType(platform::TypeBuilder<GUI>& t) {
    t.Base<GraphicalUserInterface>()
        .Field("info", &GUI::info)
        .Field("mainMenu", &GUI::mainMenu)
        .Field("overlay", &GUI::overlay)
        .Field("background", &GUI::background)
        .Field("tutorial", &GUI::tutorial)
        .Field("quitMenu", &GUI::quitMenu)
        .Field("inputBloker", &GUI::inputBloker)
        .Field("sawSkinSelect", &GUI::sawSkinSelect)
        .Field("tapShields", &GUI::tapShields)
        .PrivateField("disableInput", &GUI::disableInput)
        .Property("DisableInput", &GUI::DisableInput, &GUI::SetDisableInput)
        .Property("QuitMenuIsVisible", &GUI::QuitMenuIsVisible)
        .Property("SawSkinSelectHasBeenInteractedWith", &GUI::SawSkinSelectHasBeenInteractedWith)
        .Method("PlayClickSound", &GUI::PlayClickSound)
        .Method("PlayFieldTap", &GUI::PlayFieldTap)
        .Method("SetMultiplier", &GUI::SetMultiplier)
        .Method("SetScore", &GUI::SetScore)
        .Method("SetBestScore", &GUI::SetBestScore)
        .Method("SetCloudSpeed", &GUI::SetCloudSpeed)
        .Method("ShowQuitMenu", &GUI::ShowQuitMenu)
        .Method("ToggleQuitMenu", &GUI::ToggleQuitMenu);
}

// Callers have to test the result, since it is null before the root is created and after it is
// gone.
GUI* GUI::Instance() { return instance().tryGet(); }

void GUI::OnCreate() { PlenkLibrary::Singleton<GUI>::AssignOnAwake(this, instance()); }

void GUI::PlayClickSound() { AudioManager::Ui().Click.Play(); }

void GUI::PlayFieldTap() {
    // The raycast returns only the topmost element, so a shield covered by something outside it
    // does not stop the tap. With nothing under the pointer, the tap goes straight to the saw.
    if (const platform::UIGraphic* hit = platform::UIEvents::RaycastTop(scene(), platform::Input::MousePosition())) {
        for (const auto& shield : tapShields) {
            // Shields that no longer exist are skipped and block nothing.
            const platform::SceneObject* o = shield.tryGet();
            if (o != nullptr && hit->transform().IsChildOf(o->transform())) return;
        }
    }
    if (Zintor* controller = Zintor::Instance()) controller->Swing();
}

// The flag alone stops nothing, and PlayFieldTap does not read it; presses are held back by the
// blocker object, so both must change together.
void GUI::SetDisableInput(bool value) {
    disableInput = value;
    inputBloker->SetActive(value);
}

void GUI::SetMultiplier(std::int32_t value) { overlay->SetMultiplier(value); }
void GUI::SetScore(std::int32_t value) { overlay->SetScore(value); }
void GUI::SetBestScore(std::int32_t value) { overlay->SetBestScore(value); }
void GUI::SetCloudSpeed(float value) { background->SetCloudVerticalMovement(value); }

void GUI::ShowQuitMenu() { quitMenu->Show(); }
void GUI::ToggleQuitMenu() { quitMenu->Toggle(); }
bool GUI::QuitMenuIsVisible() const { return quitMenu->Visible(); }
bool GUI::SawSkinSelectHasBeenInteractedWith() const { return sawSkinSelect->HasBeenInteractedWith(); }

} // namespace Assets::Scripts::User::Interface::Graphics
