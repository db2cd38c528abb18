#pragma once
// The main menu's skin selector: browse the catalogue's skins forward and backward; an unlocked
// skin becomes the selected skin at once, a locked one shows the unlock button with its
// requirement.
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

    void OnGameStageChange(GameStage stage);
    void OnStart() override;

private:
    void Browse(int step);
    void ShowCurrentSprite();
    void DestroyParticles();

    platform::Ref<platform::UIButton> purchaseButton;
    platform::Ref<platform::UIText> purchaseButtonText;
    const platform::ObjectTemplate* purchaseParticlesTemplate = nullptr;
    // Its object also carries an animator with the state "ScalePop".
    platform::Ref<platform::SpriteRenderer> renderer;
    const PlenkLibrary::SawSkinItem* currentItem = nullptr;
    std::vector<const PlenkLibrary::SawSkinItem*> items;
    platform::Ref<platform::SceneObject> purchaseParticlesObject;
    bool hasBeenInteractedWith = false;
};
