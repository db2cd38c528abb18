#pragma once
// The end-of-run dialog: the run's score, the best score and the saw's picture.
//
// It also marks what the run achieved. When the run began it notes the best score and which
// locked skins the account could not unlock yet; at the run's end, a best score above the noted one
// shows "NEW BEST!" (with its sound and a glow), and a locked skin whose requirement the run has
// just met shows the unlock note and is announced to the skin selector, whose arrows then wear a
// badge until the player browses to it.
#include <vector>

#include "game/GameStage.h"
#include "interface/UiRefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUIEnd : public platform::Behaviour {
    ZINTOR_REFLECT(GUIEnd)
public:
    // Both the elements and the background's object are active.
    bool Visible() const;
    void Toggle();
    // Shows the selected skin's picture, then the elements and the background.
    void Show();
    void Hide();

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

    // What the latest shown panel said about the run.
    bool ShowsNewBest() const;
    bool ShowsUnlockNote() const;

private:
    void NoteRunStart();
    void ShowAchievements();

    platform::Ref<platform::UIImage> background;
    platform::Ref<platform::SceneObject> elements;
    platform::Ref<platform::UIImage> sawImage;
    platform::Ref<platform::UIText> Score;
    platform::Ref<platform::UIText> BestScore;
    // "NEW BEST!", its object also carrying a ScaleGlow; and the note of a skin that can now be
    // unlocked. Both optional.
    platform::Ref<platform::SceneObject> newBest;
    platform::Ref<platform::SceneObject> unlockNote;

    std::int32_t bestAtRunStart = 0;
    std::vector<bool> lockedAtRunStart; // per catalogue skin: locked, requirement not met
};

} // namespace Assets::Scripts::User::Interface::Graphics
