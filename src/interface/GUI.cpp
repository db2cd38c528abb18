/*
 * Passes what the account and the controller announce on to the child screens. OnCreate binds one
 * handler to each event list, and a handler forwards its value to the overlay, the background, the
 * input blocker or the quit dialog. Taps travel the other way: PlayFieldTap hands them to the
 * controller, which can ask back through the Zintor::Screens overrides. OnDestroy undoes each
 * binding, so the lists keep no handler pointing at a destroyed root.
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
#include "library/Delegate.h"
#include "library/Singleton.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIGraphic.h"
#include "player/PlayerAccount.h"

namespace Assets::Scripts::User::Interface::Graphics {

// The slot is returned by reference because OnCreate passes it to AssignOnAwake, which decides
// whether this object becomes the root.
platform::Ref<GUI>& GUI::instance() { return PlenkLibrary::Singleton<GUI>::Slot(); }

// The DisableInput property goes through its setter, so the blocker follows; the private field
// disableInput is the bare flag.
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

GUI* GUI::Instance() { return instance().tryGet(); }

namespace {
using Account = PlenkLibrary::PlayerAccount;
} // namespace

// A root refused by AssignOnAwake leaves before it binds anything, so each announcement reaches
// the screens once. Registration with the controller comes last, when all handlers are in place.
void GUI::OnCreate() {
    if (!PlenkLibrary::Singleton<GUI>::AssignOnAwake(this, instance())) return;
    Account::ScoreEvents().push_back(Account::ValueHandler::Bind<&GUI::SetScore>(this));
    Account::BestScoreEvents().push_back(Account::ValueHandler::Bind<&GUI::SetBestScore>(this));
    Account::MultiplierEvents().push_back(Account::ValueHandler::Bind<&GUI::SetMultiplier>(this));
    Zintor::InputEvents().push_back(Zintor::SwitchHandler::Bind<&GUI::SetDisableInput>(this));
    Zintor::CloudSpeedEvents().push_back(Zintor::SpeedHandler::Bind<&GUI::SetCloudSpeed>(this));
    Zintor::SawLostEvents().push_back(Zintor::Handler::Bind<&GUI::HideBackButton>(this));
    Zintor::QuitMenuEvents().push_back(Zintor::Handler::Bind<&GUI::ShowQuitMenu>(this));
    Zintor::SetScreens(this);
}

// Each RemoveFirst rebuilds the same method and object pair that OnCreate pushed, and that pair is
// how the entry is found. A handler added in OnCreate therefore needs its matching line here, with
// the same event list.
void GUI::OnDestroy() {
    PlenkLibrary::RemoveFirst(Account::ScoreEvents(), Account::ValueHandler::Bind<&GUI::SetScore>(this));
    PlenkLibrary::RemoveFirst(Account::BestScoreEvents(), Account::ValueHandler::Bind<&GUI::SetBestScore>(this));
    PlenkLibrary::RemoveFirst(Account::MultiplierEvents(), Account::ValueHandler::Bind<&GUI::SetMultiplier>(this));
    PlenkLibrary::RemoveFirst(Zintor::InputEvents(), Zintor::SwitchHandler::Bind<&GUI::SetDisableInput>(this));
    PlenkLibrary::RemoveFirst(Zintor::CloudSpeedEvents(), Zintor::SpeedHandler::Bind<&GUI::SetCloudSpeed>(this));
    PlenkLibrary::RemoveFirst(Zintor::SawLostEvents(), Zintor::Handler::Bind<&GUI::HideBackButton>(this));
    PlenkLibrary::RemoveFirst(Zintor::QuitMenuEvents(), Zintor::Handler::Bind<&GUI::ShowQuitMenu>(this));
    Zintor::RemoveScreens(*this);
}

void GUI::PlayClickSound() { AudioManager::Ui().Click.Play(); }

// The shields are not tested here. Without a controller the tap is dropped.
void GUI::PlayFieldTap() {
    if (Zintor* controller = Zintor::Instance()) controller->Swing();
}

bool GUI::ShieldsTap(glm::vec2 pointerPosition) const {
    // Only the topmost element counts: a shield covered by some other element does not keep the
    // tap.
    const platform::UIGraphic* hit = platform::UIEvents::RaycastTop(scene(), pointerPosition);
    if (hit == nullptr) return false;
    for (const auto& shield : tapShields) {
        const platform::SceneObject* o = shield.tryGet();
        // The element hit is often a part of the shield, such as a label on a button, so its
        // ancestors are searched. Empty or destroyed entries in the list are skipped.
        if (o != nullptr && hit->transform().IsChildOf(o->transform())) return true;
    }
    return false;
}

void GUI::HideBackButton() { overlay->HideBackButton(); }

// The value from InputEvents arrives unchanged, so true on that list means that input is off.
void GUI::SetDisableInput(bool value) {
    disableInput = value;
    inputBloker->SetActive(value);
}

// These forwarders keep no copy of the value, and use their target without a test: overlay and
// background must be set before the first announcement.
void GUI::SetMultiplier(std::int32_t value) { overlay->SetMultiplier(value); }
void GUI::SetScore(std::int32_t value) { overlay->SetScore(value); }
void GUI::SetBestScore(std::int32_t value) { overlay->SetBestScore(value); }
void GUI::SetCloudSpeed(float value) { background->SetCloudVerticalMovement(value); }

void GUI::ShowQuitMenu() { quitMenu->Show(); }
void GUI::ToggleQuitMenu() { quitMenu->Toggle(); }
bool GUI::QuitMenuIsVisible() const { return quitMenu->Visible(); }
bool GUI::SawSkinSelectHasBeenInteractedWith() const { return sawSkinSelect->HasBeenInteractedWith(); }

} // namespace Assets::Scripts::User::Interface::Graphics
