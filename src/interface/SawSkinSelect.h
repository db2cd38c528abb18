#pragma once
// The main menu's skin selector: browse the catalogue's skins forward and backward; an unlocked
// skin becomes the selected skin at once, a locked one shows the unlock button with its
// requirement.
//
// A skin announced as newly within reach (the end panel does it when a run meets a locked skin's
// requirement) lights the badges on the browsing arrows until the player browses to it; the
// account keeps the news with the saved progress, so the badges come back after a restart.
#include <vector>

#include "game/GameStage.h"
#include "interface/UiRefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace PlenkLibrary {
class SawSkinItem;
}

class SawSkinSelect : public platform::Behaviour {
    ZINTOR_REFLECT(SawSkinSelect)
public:
    // Browse forward / backward, skipping secret skins whose requirement is not met (one click per
    // skin passed).
    void Next();
    void Previous();
    // Shows the current skin: selects it when unlocked (with a pop), else offers the unlock button.
    void LoadCurrentItem();
    // Unlocks the current skin if allowed, with particles and the unlock sound.
    void PurchaseCurrent();

    // True once the player has browsed.
    bool HasBeenInteractedWith() const { return hasBeenInteractedWith; }

    // A skin the player can now unlock: the badges show until the player browses to it.
    void Announce(const PlenkLibrary::SawSkinItem& skin);
    // Some announced skin has not been browsed to yet.
    bool HasNews() const;

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

private:
    void Browse(int step);
    void ShowCurrentSprite();
    void DestroyParticles();
    void UpdateBadges();

    platform::Ref<platform::UIButton> purchaseButton;
    platform::Ref<platform::UIText> purchaseButtonText;
    const platform::ObjectTemplate* purchaseParticlesTemplate = nullptr;
    // Its object also carries an animator with the state "ScalePop".
    platform::Ref<platform::SpriteRenderer> renderer;
    const PlenkLibrary::SawSkinItem* currentItem = nullptr;
    std::vector<const PlenkLibrary::SawSkinItem*> items;
    platform::Ref<platform::SceneObject> purchaseParticlesObject;
    bool hasBeenInteractedWith = false;
    // The badges on the arrows (optional).
    std::vector<platform::Ref<platform::SceneObject>> newsBadges;
};
