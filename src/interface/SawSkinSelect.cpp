/*
 * Lets the player walk through the saw skins, select an unlocked one and buy a locked one.
 * `currentItem` is the skin on display, which may be locked and so differ from the account's
 * selected skin; LoadCurrentItem decides between selecting it and offering it for sale. Next and
 * Previous go through Browse, which ends in LoadCurrentItem, as a successful purchase does. News
 * about skins within reach is kept in the account, and the badges are redrawn from it after a
 * change.
 */
#include "interface/SawSkinSelect.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "audio/AudioManager.h"
#include "game/Game.h"
#include "interface/StageSubscription.h"
#include "library/Audio/AudioSampler.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"
#include "player/PlayerItems.h"
#include "player/SawSkinItem.h"

using PlenkLibrary::SawSkinItem;

namespace {
constexpr int kPlayer = 0;
constexpr const char* kPopState = "ScalePop";

PlenkLibrary::PlayerAccount& Account() { return Game::Players()[kPlayer]; }
} // namespace

void SawSkinSelect::DescribeType(platform::TypeBuilder<SawSkinSelect>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("purchaseButton", &SawSkinSelect::purchaseButton, true)
        .PrivateField("purchaseButtonText", &SawSkinSelect::purchaseButtonText, true)
        .PrivateField("purchaseParticlesTemplate", &SawSkinSelect::purchaseParticlesTemplate, true)
        .PrivateField("renderer", &SawSkinSelect::renderer, true)
        .PrivateField("currentItem", &SawSkinSelect::currentItem)
        .PrivateField("items", &SawSkinSelect::items)
        .PrivateField("purchaseParticlesObject", &SawSkinSelect::purchaseParticlesObject)
        .Property("HasBeenInteractedWith", &SawSkinSelect::HasBeenInteractedWith)
        .PrivateField("newsBadges", &SawSkinSelect::newsBadges, true)
        .Property("HasNews", &SawSkinSelect::HasNews)
        .Method("Next", &SawSkinSelect::Next)
        .Method("Previous", &SawSkinSelect::Previous)
        .Method("LoadCurrentItem", &SawSkinSelect::LoadCurrentItem)
        .Method("PurchaseCurrent", &SawSkinSelect::PurchaseCurrent)
        .Method("OnGameStageChange", &SawSkinSelect::OnGameStageChange);
}

void SawSkinSelect::OnStart() {
    const std::vector<SawSkinItem>& skins = PlenkLibrary::Player::PlayerItems::SawSkins();
    items.reserve(items.size() + skins.size());
    // The list holds pointers into the catalogue, so the catalogue must stay in place while the
    // selector lives. Entries already in `items` are kept in front.
    for (const SawSkinItem& skin : skins) items.push_back(&skin);

    const std::int32_t selectedId = Account().SelectedSkin().id;
    // Cleared first, so a selected id missing from the list leaves null and ShowCurrentSprite
    // throws instead of showing some other skin.
    currentItem = nullptr;
    for (const SawSkinItem* item : items) {
        if (item->id == selectedId) {
            currentItem = item;
            break;
        }
    }
    ShowCurrentSprite();
    UpdateBadges();
    Assets::Scripts::User::Interface::Graphics::SubscribeToStages<&SawSkinSelect::OnGameStageChange>(this);
}

void SawSkinSelect::Announce(const SawSkinItem& skin) {
    // Marked before the badges are redrawn, because UpdateBadges asks the account.
    Account().MarkNewlyWithinReach(skin);
    UpdateBadges();
}

bool SawSkinSelect::HasNews() const { return Account().AnyNewlyWithinReach(); }

void SawSkinSelect::UpdateBadges() {
    const bool news = HasNews();
    for (const auto& badge : newsBadges)
        if (platform::SceneObject* o = badge.tryGet()) o->SetActive(news);
}

void SawSkinSelect::ShowCurrentSprite() {
    if (currentItem == nullptr) throw platform::MissingObjectError("the skin selector has no skin to show");
    renderer->SetSprite(currentItem->sprite);
}

void SawSkinSelect::DestroyParticles() {
    if (platform::SceneObject* particles = purchaseParticlesObject.tryGet()) scene().Destroy(*particles);
    // The reference is cleared even when the object is already gone, so calling this with no
    // particles does nothing.
    purchaseParticlesObject.reset();
}

void SawSkinSelect::OnGameStageChange(GameStage stage) {
    if (stage == GameStage::MainMenu) {
        // Drops a locked skin that was only being looked at: the menu shows the selected one
        // again. Browse finds its place by address, not by id, so this has to be the catalogue's
        // own entry to be recognised.
        currentItem = &Account().SelectedSkin();
        ShowCurrentSprite();
        purchaseButton->gameObject().SetActive(false);
        UpdateBadges(); // the saved news, once the account is loaded
        return;
    }
    // Leaving the menu removes the purchase effect, which would otherwise stay in the scene.
    DestroyParticles();
}

void SawSkinSelect::Next() { Browse(+1); }

void SawSkinSelect::Previous() { Browse(-1); }

// Moves one step, +1 or -1, to the next skin that may be shown, wrapping at both ends, and loads
// it.
void SawSkinSelect::Browse(int step) {
    if (items.empty()) throw std::out_of_range("the skin selector has no skins to browse");
    const auto count = static_cast<std::ptrdiff_t>(items.size());
    // Where the walk starts: the skin on display (none: just before the first, or just after the last).
    std::ptrdiff_t index = step > 0 ? -1 : count;
    for (std::ptrdiff_t i = 0; i < count; ++i)
        if (items[static_cast<std::size_t>(i)] == currentItem) index = i;

    // Every skin passed plays one more click. At most one round: a full round that finds only
    // hidden skins stops back where it began instead of going round for ever.
    for (std::ptrdiff_t passed = 0; passed < count; ++passed) {
        hasBeenInteractedWith = true;
        AudioManager::Ui().Click.Play();
        // The remainder of a negative number is negative in C++, hence the added count. With 5
        // skins, stepping back from 0 gives (-1 % 5 + 5) % 5 = 4. With no skin on display, +1
        // starts at -1 and lands on 0, and -1 starts at 5 and lands on 4.
        index = ((index + step) % count + count) % count;
        currentItem = items[static_cast<std::size_t>(index)];
        // A secret skin is passed over unless the player can purchase it.
        if (!currentItem->secret || currentItem->PlayerCanPurchase(kPlayer)) break;
    }
    LoadCurrentItem();
    // Seen: its news is told.
    if (Account().IsNewlyWithinReach(*currentItem)) {
        // Only this skin's news is cleared: with two skins announced, the badges stay until both
        // have been browsed to.
        Account().ClearNewlyWithinReach(*currentItem);
        UpdateBadges();
    }
}

void SawSkinSelect::LoadCurrentItem() {
    // Comes first because it throws on a null `currentItem`, which the lines below dereference.
    ShowCurrentSprite();
    PlenkLibrary::PlayerAccount& account = Account();
    // An unlocked skin is selected just by being shown, with no further confirmation.
    if (account.ItemIsUnlocked(*currentItem)) {
        account.SetSelectedSkin(currentItem);
        if (auto* animator = renderer->gameObject().GetComponent<platform::Animator>()) animator->Play(kPopState, 0, 0.f);
        else throw platform::MissingObjectError("the skin picture " + renderer->gameObject().Path() + " has no Animator");
        purchaseButton->gameObject().SetActive(false);
        return;
    }
    // A locked skin with a cost always shows its button and tip, but the button reacts only when
    // the purchase is possible. A locked skin with cost 0 gets no button, so it cannot be bought
    // from here.
    if (currentItem->cost > 0.0) {
        purchaseButton->SetInteractable(currentItem->PlayerCanPurchase(kPlayer));
        purchaseButtonText->SetText(currentItem->GetPurchaseTip());
        purchaseButton->gameObject().SetActive(true);
        return;
    }
    purchaseButton->gameObject().SetActive(false);
}

void SawSkinSelect::PurchaseCurrent() {
    if (currentItem == nullptr) throw platform::MissingObjectError("the skin selector has no skin to unlock");
    // A refused purchase changes nothing on display.
    if (!currentItem->PurchaseForPlayer(kPlayer)) return;
    // Removes the effect of an earlier purchase, since only one is tracked and the older would be
    // lost from reach.
    DestroyParticles();
    if (purchaseParticlesTemplate == nullptr)
        throw platform::MissingObjectError("the skin selector's purchaseParticlesTemplate is not set");
    glm::vec3 at = renderer->gameObject().transform().position();
    // The effect takes the picture's x and y but lies on the plane z = 0.
    at.z = 0.f;
    purchaseParticlesObject = &scene().Clone(*purchaseParticlesTemplate, at, glm::quat(1.f, 0.f, 0.f, 0.f), nullptr);
    AudioManager::Ui().Purchase.Play();
    // Run again after the purchase so that the skin, once unlocked, is selected and its button
    // disappears.
    LoadCurrentItem();
}
