// The stick spawner: stacking, the material rule, the fill and its decay, pausing and ending.
#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/physics/BoxCollider2D.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support/GameWorld.h"

namespace {

using game_world::PlayWorld;

class StickSpawnerTest : public PlayWorld {
protected:
    // Tells the spawner's screen-area handlers that `block` entered / left the visible area, as the
    // physics would.
    static void Enter(StickBlock& block) { Notify(Game::ScreenArea2D()->OnEnter, block); }
    static void Exit(StickBlock& block) { Notify(Game::ScreenArea2D()->OnExit, block); }
    static void Notify(std::vector<GameRect2D::ContactHandler>& list, StickBlock& block) {
        auto& collider = *block.GetComponent<platform::BoxCollider2D>();
        for (std::size_t i = 0; i < list.size(); ++i) list[i](collider);
    }
    StickBlock& Last() { return *spawner->Pool().LastSpawned(); }
    // Spawns `count` more blocks, each brought in by the one before it; returns all materials of
    // the run so far (the first block included), as W and S.
    std::string SpawnMore(int count) {
        for (int i = 0; i < count; ++i) {
            Enter(Last());
            run += Last().material == StickMaterial::Wooden ? 'W' : 'S';
        }
        return run;
    }
    void BeginRun() {
        spawner->Begin();
        run = Last().material == StickMaterial::Wooden ? "W" : "S";
    }
    std::string run;
};

TEST_F(StickSpawnerTest, StandsAtTheTopEdgeWithThirtyBlocksReady) {
    BuildSpawner();
    StepFrames(1);
    EXPECT_EQ(spawner->transform().position(), glm::vec3(0.f, 5.f, 0.f));
    EXPECT_EQ(spawner->Pool().allObjects.size(), 30u);
    for (const auto& b : spawner->Pool().allObjects) EXPECT_FALSE(b->gameObject().activeSelf());
}

TEST_F(StickSpawnerTest, BlocksStackOnTheLargestExtentOfTheOneBelow) {
    platform::ObjectTemplate tall = art().block;
    tall.root.scale = {1.f, 1.5f, 1.f}; // extent 2.4
    BuildSpawner(1.f, &tall);
    StepFrames(1);
    spawner->transform().SetPosition({0.5f, 5.f, 0.f});

    spawner->Begin();
    StickBlock& first = Last();
    EXPECT_FLOAT_EQ(first.transform().position().x, 0.5f);
    EXPECT_FLOAT_EQ(first.transform().position().y, 5.f + 2.4f) << "the spawner's y plus the block's own extent";
    EXPECT_NEAR(first.transform().eulerAngles().z, 180.f, 1e-3f);
    EXPECT_EQ(first.gameObject().name(), "Block_30");
    EXPECT_TRUE(first.spawner.raw() == spawner);

    first.transform().SetLocalScale({1.f, 2.f, 1.f}); // extent 3.2 now
    Enter(first);
    StickBlock& second = Last();
    ASSERT_NE(&second, &first);
    EXPECT_FLOAT_EQ(second.transform().position().y, 7.4f + 3.2f) << "the previous block's y plus its extent";

    // Another collider entering the screen (the saw) brings nothing.
    auto& other = scene().CreateObject("Other").AddComponent<platform::BoxCollider2D>();
    for (std::size_t i = 0; i < Game::ScreenArea2D()->OnEnter.size(); ++i) Game::ScreenArea2D()->OnEnter[i](other);
    EXPECT_EQ(&Last(), &second);
}

TEST_F(StickSpawnerTest, ADisabledSpawnerSpawnsNothing) {
    BuildSpawner();
    StepFrames(1);
    BeginRun();
    StickBlock& first = Last();
    spawner->SetEnabled(false);
    Enter(first);
    EXPECT_EQ(&Last(), &first);
    EXPECT_EQ(spawner->Pool().HandedOutCount(), 1u);
    spawner->SetEnabled(true);
    Enter(first);
    EXPECT_NE(&Last(), &first);
}

TEST_F(StickSpawnerTest, EveryBlockIsWoodenUntilTheFirstCut) {
    BuildSpawner();
    StepFrames(1);
    BeginRun();
    EXPECT_EQ(SpawnMore(40), std::string(41, 'W')) << "also past the pool's thirty blocks";
}

TEST_F(StickSpawnerTest, UpToAScoreOf25TheRunIsTwoWoodThenSteel) {
    BuildSpawner();
    StepFrames(1);
    Account().SetScore(25);
    BeginRun();
    spawner->HitEffect();
    EXPECT_EQ(SpawnMore(11), "WWSWWSWWSWWS");
}

TEST_F(StickSpawnerTest, AboveAScoreOf25SteelIsNeverAdjacentAndWoodNeverThreeInARow) {
    BuildSpawner();
    StepFrames(1);
    Account().SetScore(26);
    BeginRun();
    SpawnMore(1);
    spawner->HitEffect();
    const std::string seq = SpawnMore(300).substr(2);
    EXPECT_EQ(seq.find("SS"), std::string::npos) << seq;
    EXPECT_EQ(seq.find("WWW"), std::string::npos) << seq;
    EXPECT_NE(seq.find("SWS"), std::string::npos) << "after a steel block and one wooden block, steel may follow";
    EXPECT_NE(seq.find("SWWS"), std::string::npos) << "... or a second wooden block";
}

TEST_F(StickSpawnerTest, EndRestoresTheWoodLockAndClearsTheColumn) {
    BuildSpawner();
    StepFrames(1);
    BeginRun();
    SpawnMore(3);
    spawner->HitEffect();
    spawner->End();
    EXPECT_EQ(spawner->Pool().HandedOutCount(), 0u);
    for (const auto& b : spawner->Pool().allObjects) EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_TRUE(spawner->WoodLock());
    EXPECT_TRUE(Game::ScreenArea2D()->OnEnter.empty());

    BeginRun();
    EXPECT_EQ(SpawnMore(5), "WWWWWW") << "the counts start afresh: the next run is wooden until its first cut";
}

TEST_F(StickSpawnerTest, UnpausingReenablesEveryMoverEvenOfFreeBlocks) {
    BuildSpawner();
    StepFrames(1);
    BeginRun();
    SpawnMore(2);
    spawner->SetPaused(true);
    EXPECT_TRUE(spawner->Paused());
    for (const auto& b : spawner->Pool().allObjects) EXPECT_FALSE(b->AutoMove()->enabled()) << b->gameObject().name();
    const float y = Last().transform().position().y;
    StepFrames(5);
    EXPECT_EQ(Last().transform().position().y, y) << "nothing moves while paused";

    spawner->SetPaused(false);
    EXPECT_FALSE(spawner->Paused());
    for (const auto& b : spawner->Pool().allObjects) EXPECT_TRUE(b->AutoMove()->enabled()) << b->gameObject().name();
}

TEST_F(StickSpawnerTest, TheFirstSpawnOfAGameMovesAtTheNormalSpeed) {
    BuildSpawner();
    StepFrames(1);
    spawner->speed = 2.5f;
    BeginRun();
    EXPECT_EQ(spawner->AutoMoveSync()->value.y, 2.5f);
    EXPECT_EQ(Last().AutoMove()->moveUnitsPerSecond, spawner->AutoMoveSync()) << "shared, not copied";
    EXPECT_EQ(Last().AutoMove()->moveUnitsPerSecond->space, platform::Space::Self);
}

TEST_F(StickSpawnerTest, TheFillRunsUntilABlockLeavesTheScreenThenDecaysFivePercentPerStep) {
    BuildSpawner();
    StepFrames(1);
    BeginRun();
    spawner->StartRoutine(spawner->FillScreen(20.f));
    EXPECT_EQ(Game::ScreenArea2D()->OnExit.size(), 1u);
    spawner->SetPaused(true); // keeps the blocks out of the screen: only this test's reports count
    StepPhysics(3);
    EXPECT_EQ(spawner->AutoMoveSync()->value.y, 1.f) << "the fill reaches the blocks through the next spawn";
    SpawnMore(1);
    spawner->SetPaused(true); // the new block's mover was switched on by its spawn
    EXPECT_EQ(spawner->AutoMoveSync()->value.y, 20.f);
    StepPhysics(3);
    EXPECT_EQ(spawner->AutoMoveSync()->value.y, 20.f) << "no decay while the screen fills";

    Exit(Last());
    EXPECT_TRUE(Game::ScreenArea2D()->OnExit.empty());
    EXPECT_FALSE(spawner->SpeedOverriden());
    float expected = 20.f;
    for (int step = 1; step <= 59; ++step) {
        StepPhysics(1);
        expected = expected * 0.95f;
        ASSERT_FLOAT_EQ(spawner->AutoMoveSync()->value.y, expected) << "step " << step;
    }
    EXPECT_NEAR(expected, 0.97f, 0.005f);
    StepPhysics(1);
    EXPECT_EQ(spawner->AutoMoveSync()->value.y, 1.f);
}

TEST_F(StickSpawnerTest, EndDuringTheFillLeavesNoHandlerBehind) {
    BuildSpawner();
    StepFrames(1);
    BeginRun();
    const platform::RoutineHandle fill = spawner->StartRoutine(spawner->FillScreen(20.f));
    spawner->End();
    EXPECT_TRUE(Game::ScreenArea2D()->OnEnter.empty());
    EXPECT_TRUE(Game::ScreenArea2D()->OnExit.empty());
    StepFrames(2);
    EXPECT_FALSE(fill.IsRunning());
}

// The column on its own, with real contacts: it fills the screen without gaps, slows down once the
// first block has left the screen, and reuses the blocks the deactivator switches off.
TEST_F(StickSpawnerTest, TheColumnRunsForAMinuteOnItsThirtyBlocks) {
    BuildSpawner();
    auto& trap = scene().CreateObject("Deactivator");
    trap.transform().SetPosition({0.f, -8.f, 0.f});
    auto& box = trap.AddComponent<platform::BoxCollider2D>();
    box.SetIsTrigger(true);
    box.SetSize({6.f, 2.f});
    trap.AddComponent<SpawnerEntityDeactivator>();
    StepFrames(1);

    spawner->Begin();
    spawner->StartRoutine(spawner->FillScreen(20.f));
    StepSeconds(2.0);
    EXPECT_FALSE(spawner->SpeedOverriden()) << "the column reached the bottom";
    StepSeconds(58.0);
    EXPECT_EQ(spawner->AutoMoveSync()->value.y, 1.f);
    EXPECT_EQ(spawner->Pool().allObjects.size(), 30u) << "no block beyond the preloaded ones";

    std::vector<float> ys;
    for (const auto& b : spawner->Pool().allObjects)
        if (b->gameObject().activeSelf()) ys.push_back(b->transform().position().y);
    std::sort(ys.begin(), ys.end());
    ASSERT_GE(ys.size(), 7u);
    EXPECT_LT(ys.front(), -4.5f);
    EXPECT_GT(ys.back(), 5.f);
    for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], 1.6f, 1e-3f) << "no gap at " << i;
}

// After the fill the column slows by 5 % per physics step down to the spawner's own speed, whatever
// that speed is (the game's scene uses 2), and runs at it from then on.
TEST_F(StickSpawnerTest, TheFillDecaysToTheSpawnersOwnSpeed) {
    for (const float speed : {1.f, 2.f, 3.5f}) {
        SCOPED_TRACE(speed);
        TearDown();
        SetUp();
        BuildSpawner(speed);
        StepFrames(1);
        BeginRun();
        spawner->StartRoutine(spawner->FillScreen(20.f));
        SpawnMore(1);
        spawner->SetPaused(true);
        Exit(Last());
        float expected = 20.f;
        int steps = 0;
        while (expected > speed) {
            expected *= 0.95f;
            StepPhysics(1);
            ++steps;
            ASSERT_FLOAT_EQ(spawner->AutoMoveSync()->value.y, expected) << "step " << steps;
        }
        StepPhysics(1);
        EXPECT_EQ(spawner->AutoMoveSync()->value.y, speed);
        StepPhysics(5);
        EXPECT_EQ(spawner->AutoMoveSync()->value.y, speed) << "and stays there";
        EXPECT_FLOAT_EQ(spawner->SpeedOverride(), expected) << "the fill speed keeps its last value";
    }
}

// Only a stick block leaving the visible area ends the fill: the saw or anything else does not.
TEST_F(StickSpawnerTest, OnlyABlockLeavingTheScreenEndsTheFill) {
    BuildSpawner();
    StepFrames(1);
    BeginRun();
    spawner->StartRoutine(spawner->FillScreen(20.f));
    auto& other = scene().CreateObject("NotABlock");
    auto& box = other.AddComponent<platform::BoxCollider2D>();
    auto& list = Game::ScreenArea2D()->OnExit;
    for (std::size_t i = 0; i < list.size(); ++i) list[i](box);
    EXPECT_TRUE(spawner->SpeedOverriden());
    EXPECT_EQ(Game::ScreenArea2D()->OnExit.size(), 1u) << "still waiting for a block";
    Exit(Last());
    EXPECT_FALSE(spawner->SpeedOverriden());
    EXPECT_TRUE(Game::ScreenArea2D()->OnExit.empty());
}

// Ending a paused run clears the flag only: the blocks' movers stay as the pause left them.
TEST_F(StickSpawnerTest, EndClearsThePauseWithoutTouchingTheMovers) {
    BuildSpawner();
    StepFrames(1);
    BeginRun();
    SpawnMore(3);
    spawner->SetPaused(true);
    spawner->End();
    EXPECT_FALSE(spawner->Paused());
    for (const auto& b : spawner->Pool().allObjects) EXPECT_FALSE(b->AutoMove()->enabled()) << b->gameObject().name();
}

// The random materials come from the library's shared generator: the same shared seed gives the
// same column whatever the platform's own random source does, and another shared seed another one.
TEST_F(StickSpawnerTest, RandomMaterialsFollowTheSharedGenerator) {
    auto column = [&](int sharedSeed, std::uint64_t platformSeed) {
        TearDown();
        SetUp();
        BuildSpawner();
        StepFrames(1);
        PlenkLibrary::Extensions::RandomExt::Seed(sharedSeed);
        platform::Random::InitState(platformSeed);
        Account().SetScore(26);
        BeginRun();
        SpawnMore(1);
        spawner->HitEffect();
        return SpawnMore(60);
    };
    const std::string first = column(5, 1);
    EXPECT_EQ(column(5, 99), first);
    EXPECT_EQ(column(5, 12345), first);
    EXPECT_NE(column(6, 1), first);
}

} // namespace
