// The tutorial hint: two seconds into a run without a tap it shows up; a tap before that keeps it
// away for the rest of the run.
#include <gtest/gtest.h>

#include "game/Game.h"
#include "game/Zintor.h"
#include "gameplay/Saw.h"
#include "gameplay/SawMoveAndRotate.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "support/GameWorld.h"

namespace {

using namespace game_world;

// Fixture for the hint tests. A test makes a saw, spends time in MainMenu, switches the stage to
// InGame and then steps the game clock, so the delay is measured in stepped time and not in real
// time.
class TutorialTest : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        MakeSkinCatalogue();
        MakeAudio();
        Account().Load();
        u = MakeInterface();
        // The controller only as the holder of the current saw: kept disabled, so it runs nothing.
        controller = &With<Zintor>("Controller", nullptr);
        controller->SetEnabled(false);
        Game::ChangeStage(GameStage::MainMenu); // as the controller does when it starts
    }
    Saw& MakeSaw() {
        platform::SceneObject& o = Object("Saw", nullptr);
        // The object stays inactive while it is put together and is switched on once the collider,
        // the mover and the sprite reference are in place. Activating it earlier would let the saw
        // start with SpriteObject unset.
        o.SetActive(false);
        o.AddComponent<platform::CircleCollider2D>().SetRadius(0.5f);
        o.AddComponent<SawMoveAndRotate>();
        platform::SceneObject& sprite = Object("Sprite", &o);
        sprite.AddComponent<platform::SpriteRenderer>();
        Saw& saw = o.AddComponent<Saw>();
        saw.SpriteObject = RefTo(sprite);
        o.SetActive(true);
        // The hint depends on the controller's current saw; a test that skips MakeSaw leaves this
        // reference empty.
        controller->saw = RefTo(saw);
        return saw;
    }
    // Asks for activity in the hierarchy, so a hint whose own flag is on but whose parent is off
    // counts as hidden.
    bool HintShown() const { return u.hint->activeInHierarchy(); }

    Ui u;
    Zintor* controller = nullptr;
};

TEST_F(TutorialTest, WithoutATapTheHintShowsUpAfterTwoSeconds) {
    MakeSaw();
    StepSeconds(0.5);
    Game::ChangeStage(GameStage::InGame);
    // Together with the half second in the menu, 2.4 s have passed here, yet the hint must still
    // be hidden: the delay counts from InGame. The next 0.2 s bring the run to 2.1 s.
    StepSeconds(1.9);
    EXPECT_FALSE(HintShown());
    StepSeconds(0.2);
    EXPECT_TRUE(HintShown());
}

TEST_F(TutorialTest, ATapAfterOneSecondKeepsTheHintAwayForTheRun) {
    Saw& saw = MakeSaw();
    StepSeconds(0.5);
    Game::ChangeStage(GameStage::InGame);
    StepSeconds(1.0);
    saw.Swing();
    // Stops the test if the swing left no time behind, since the hint's absence would then say
    // nothing about taps.
    ASSERT_GT(saw.LastSwingTime(), 0.f);
    StepSeconds(3.0);
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(u.tutorial->gameObject().activeSelf());
}

TEST_F(TutorialTest, ATapAfterTheHintShowedTakesItAway) {
    Saw& saw = MakeSaw();
    StepSeconds(0.5);
    Game::ChangeStage(GameStage::InGame);
    StepSeconds(2.5);
    ASSERT_TRUE(HintShown());
    saw.Swing();
    // One physics step has to be enough for the tap to be noticed.
    StepPhysics(1);
    EXPECT_FALSE(HintShown());
}

TEST_F(TutorialTest, EveryRunRestartsTheDelay) {
    MakeSaw();
    StepSeconds(0.5);
    Game::ChangeStage(GameStage::InGame);
    StepSeconds(2.5);
    ASSERT_TRUE(HintShown());
    Game::ChangeStage(GameStage::LevelEnd);
    // Checked without stepping, so the stage change itself has to hide the hint.
    EXPECT_FALSE(HintShown());
    Game::ChangeStage(GameStage::InGame);
    StepSeconds(1.0);
    // Had the 2.5 s of the first run carried over, the hint would already be visible. It returns
    // at 2.2 s of the second run.
    EXPECT_FALSE(HintShown());
    StepSeconds(1.2);
    EXPECT_TRUE(HintShown());
}

TEST_F(TutorialTest, WithoutASawThereIsNoHint) {
    Game::ChangeStage(GameStage::InGame);
    StepSeconds(2.5);
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(u.tutorial->gameObject().activeSelf());
}

} // namespace
