// The skin selector: browsing past hidden skins, selecting unlocked ones, offering locked ones and
// unlocking them.
#include <gtest/gtest.h>

#include "game/Game.h"
#include "interface/SawSkinSelect.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UIButton.h"
#include "support/GameWorld.h"

namespace {

using namespace game_world;

// Loads a small scene with the selector, its picture and its unlock button, then calls the
// selector directly as the buttons would. Results are read from the picture's sprite, the button
// and the account.
class SawSkinSelectTest : public GameWorld {
protected:
    // The catalogue comes first, since the account and the selector are loaded against it.
    // MakeSkins is virtual, so a derived fixture swaps the catalogue and keeps the rest. The
    // sounds are cleared last, so click counts start from zero.
    void SetUp() override {
        GameWorld::SetUp();
        MakeSkins();
        MakeAudio();
        Account().Load();
        Load("skin_select.yaml");
        select = &At<SawSkinSelect>("/SkinSelect");
        renderer = &At<platform::SpriteRenderer>("/SkinSelect/Picture");
        pop = &At<platform::Animator>("/SkinSelect/Picture");
        purchaseButton = &At<platform::UIButton>("/SkinSelect/Unlock");
        purchaseText = &At<platform::UIText>("/SkinSelect/Unlock/Text");
        StepFrames(1); // first update: the list, the selected skin, the subscription
        StopSounds();
    }

    // A (default), B (Score 10), C (secret, near misses 7), D (Score 100).
    virtual void MakeSkins() { MakeSkinCatalogue(); }

    // Finds the skin by comparing the picture with the first four sprites; -1 means that none of
    // them is showing. A larger catalogue would need a higher limit.
    int Showing() const {
        for (int i = 0; i < 4; ++i)
            if (renderer->sprite() == SpriteOf(i)) return i;
        return -1;
    }
    // Reading also stops the animator. Tests call it once and drop the result to clear an earlier
    // pop before the step they check.
    bool Popped() {
        const bool popped = pop->isPlaying();
        pop->Stop();
        return popped;
    }
    bool ButtonShown() const { return purchaseButton->gameObject().activeSelf(); }
    const SawSkinItem& SkinAt(int i) const { return PlayerItems::SawSkins()[static_cast<std::size_t>(i)]; }
    // Live particle effects in the scene.
    int ParticleClones() {
        // Looking at the roots is enough because the effect is created without a parent. Objects
        // that are no longer alive are passed over.
        int n = 0;
        for (platform::SceneObject* o : scene().Roots())
            if (o->IsAlive() && o->name() == "Unlocked") ++n;
        return n;
    }

    // Plain pointers into the loaded scene, null until SetUp has found the parts; the fixture does
    // not delete them.
    SawSkinSelect* select = nullptr;
    platform::SpriteRenderer* renderer = nullptr;
    platform::Animator* pop = nullptr;
    platform::UIButton* purchaseButton = nullptr;
    platform::UIText* purchaseText = nullptr;
};

TEST_F(SawSkinSelectTest, StartsOnTheSelectedSkin) {
    EXPECT_EQ(Showing(), 0);
    EXPECT_FALSE(select->HasBeenInteractedWith());
}

TEST_F(SawSkinSelectTest, NextSkipsAHiddenSecretSkinWithOneClickPerSkinPassed) {
    select->Next(); // A -> B
    EXPECT_EQ(Showing(), 1);
    EXPECT_TRUE(select->HasBeenInteractedWith());
    EXPECT_EQ(Clicks(), 1);
    StopSounds();

    // C needs 7 near misses and the account has none, so it is passed over, yet stepping onto it
    // still clicks: one for C and one for D.
    select->Next(); // B -> (C hidden) -> D
    EXPECT_EQ(Showing(), 3);
    EXPECT_EQ(Clicks(), 2);
    StopSounds();

    select->Next(); // D -> A
    EXPECT_EQ(Showing(), 0);
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(SawSkinSelectTest, PreviousWrapsToTheNearestVisibleSkinBeforeTheFirst) {
    // Stepping back from index 0 goes round to the last index, 3. The next step meets hidden C at
    // 2 and goes on to 1.
    select->Previous(); // A -> D
    EXPECT_EQ(Showing(), 3);
    select->Previous(); // D -> (C hidden) -> B
    EXPECT_EQ(Showing(), 1);
}

TEST_F(SawSkinSelectTest, ASecretSkinShowsOnceItsRequirementIsMet) {
    // Exactly the required 7, so reaching the cost is enough. The second Next now stops at C, and
    // its button shows "!" in place of a cost.
    Account().SetConsecutiveNearMisses(7);
    select->Next();
    select->Next();
    EXPECT_EQ(Showing(), 2);
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(purchaseText->text(), "!");
    EXPECT_TRUE(purchaseButton->interactable());
}

TEST_F(SawSkinSelectTest, AnUnlockedSkinIsSelectedAtOnceAndPops) {
    Account().UnlockItem(SkinAt(1));
    Popped();
    select->Next();
    EXPECT_EQ(Account().SelectedSkin().id, 1);
    EXPECT_TRUE(Popped());
    EXPECT_FALSE(ButtonShown());
}

TEST_F(SawSkinSelectTest, ALockedSkinLeavesTheSelectionAndOffersTheButton) {
    // 60 is short of 100, so the button is shown with the cost but cannot be pressed.
    Account().SetBestScore(60);
    select->Previous(); // D: Score 100
    EXPECT_EQ(Showing(), 3);
    EXPECT_EQ(Account().SelectedSkin().id, 0);
    EXPECT_FALSE(Popped());
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(purchaseText->text(), "100 SCORE");
    EXPECT_FALSE(purchaseButton->interactable());

    Account().SetBestScore(100);
    // Evaluates the skin on show again without browsing away, now that the best score equals its
    // cost.
    select->LoadCurrentItem();
    EXPECT_TRUE(purchaseButton->interactable());
}

TEST_F(SawSkinSelectTest, UnlockingSelectsTheSkinWithParticlesAndTheUnlockSound) {
    Account().SetBestScore(10);
    select->Next(); // B: Score 10, met
    EXPECT_TRUE(ButtonShown());
    EXPECT_TRUE(purchaseButton->interactable());
    EXPECT_EQ(purchaseText->text(), "10 SCORE");
    Popped();

    select->PurchaseCurrent();
    EXPECT_TRUE(Account().ItemIsUnlocked(SkinAt(1)));
    EXPECT_EQ(Account().SelectedSkin().id, 1);
    // The unlock is stored under the catalogue name followed by the skin's id, here 1, with 1 for
    // unlocked.
    EXPECT_EQ(store().GetInt("SawSkins1", -9), 1);
    EXPECT_EQ(Purchases(), 1);
    EXPECT_TRUE(Popped());
    EXPECT_FALSE(ButtonShown());
    platform::SceneObject* particles = scene().Find("/Unlocked");
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->transform().position(), glm::vec3(1.f, 2.f, 0.f)) << "at the picture, depth 0";
    EXPECT_EQ(particles->transform().parent(), nullptr);
}

TEST_F(SawSkinSelectTest, UnlockingTwiceReplacesTheParticles) {
    Account().SetBestScore(100);
    select->Next(); // B
    select->PurchaseCurrent();
    // A Ref can still be asked whether its object is alive after that object has been destroyed,
    // which a plain pointer cannot.
    platform::Ref<platform::SceneObject> first(scene().Find("/Unlocked"));
    ASSERT_TRUE(first.alive());
    select->Next(); // D
    select->PurchaseCurrent();
    EXPECT_FALSE(first.alive()) << "the first effect is gone";
    // The count is taken a frame later, and one effect must be left: the one from D.
    StepFrames(1);
    EXPECT_EQ(ParticleClones(), 1);
}

TEST_F(SawSkinSelectTest, UnlockingANotYetAllowedSkinDoesNothing) {
    Account().SetBestScore(9);
    select->Next(); // B: Score 10
    // Called directly, so a disabled button does not stand in the way: PurchaseCurrent has to
    // check the cost itself, and 9 is one short of 10.
    select->PurchaseCurrent();
    EXPECT_FALSE(Account().ItemIsUnlocked(SkinAt(1)));
    EXPECT_EQ(ParticleClones(), 0);
    EXPECT_EQ(Purchases(), 0);
}

TEST_F(SawSkinSelectTest, StagesResetTheDisplayAndClearTheParticles) {
    Account().SetBestScore(10);
    select->Previous(); // D, locked
    EXPECT_TRUE(ButtonShown());
    Game::ChangeStage(GameStage::MainMenu);
    EXPECT_EQ(Showing(), 0) << "back on the selected skin";
    EXPECT_FALSE(ButtonShown());

    // The stage change put the display back on A, so Next lands on B, whose cost of 10 is met.
    select->Next();
    select->PurchaseCurrent();
    ASSERT_NE(scene().Find("/Unlocked"), nullptr);
    Game::ChangeStage(GameStage::InGame);
    EXPECT_EQ(ParticleClones(), 0);
}

// A catalogue whose other skins are all secret and out of reach, and one free of cost.
class HiddenSkinsTest : public SawSkinSelectTest {
protected:
    void MakeSkins() override {
        // B and C are secret and unmet, so browsing can stop at A and D only. D costs nothing but
        // still starts locked.
        MakeCatalogue({Skin(0, Currency::Score, 0), Skin(1, Currency::Score, 10, true),
                       Skin(2, Currency::ConsecutiveNearMisses, 7, true), Skin(3, Currency::Score, 0)});
    }
};

TEST_F(HiddenSkinsTest, ARoundOfHiddenSkinsEndsWhereItBegan) {
    select->Previous(); // A -> D (free of cost, visible)
    StopSounds();
    select->Previous(); // D -> (C, B hidden) -> A
    // One click for each step: C, B and then A, where the search stops because A is visible.
    EXPECT_EQ(Clicks(), 3);
    EXPECT_EQ(Account().SelectedSkin().id, 0);
}

TEST_F(HiddenSkinsTest, ALockedSkinWithoutACostOffersNoButtonAndStaysLocked) {
    // Switched on first, so that finding it off shows that loading D hid it. A cost of 0 does not
    // unlock the skin either.
    purchaseButton->gameObject().SetActive(true);
    select->Previous(); // D: a Score skin of cost 0, locked
    EXPECT_FALSE(ButtonShown());
    EXPECT_FALSE(Account().ItemIsUnlocked(SkinAt(3)));
    EXPECT_EQ(Account().SelectedSkin().id, 0);
}

// Even the default skin is secret and out of reach: a catalogue the game must not have, met
// without hanging.
class AllHiddenTest : public SawSkinSelectTest {
protected:
    void MakeSkins() override {
        MakeCatalogue({Skin(0, Currency::Score, 10, true), Skin(1, Currency::ConsecutiveNearMisses, 7, true)});
    }
};

TEST_F(AllHiddenTest, BrowsingGoesOnceRoundAndStops) {
    select->Next();
    // One step to B and one back to A. A is hidden too, so the search has to end on coming back to
    // its start, or it would go round forever.
    EXPECT_EQ(Clicks(), 2);
    EXPECT_EQ(Account().SelectedSkin().id, 0);
}

} // namespace
