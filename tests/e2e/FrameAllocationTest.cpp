// Heap allocations frame by frame while the seeded autoplay bot plays the real scene: a frame of
// play in which nothing happens (no cut, no near miss, no death) allocates nothing, nor does a near miss.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "e2e/GameSession.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"

namespace {

using e2e::GameSession;

struct FrameKinds {
    long plainFrames = 0, cutFrames = 0, nearMissFrames = 0, deathFrames = 0;
    long maxPlain = 0, maxCut = 0, maxNearMiss = 0, maxDeath = 0;
    std::vector<long> deaths; // each death frame's allocations, in order
};

TEST(FrameAllocations, PlainFramesOfPlayAllocateNothing) {
    if (!e2e::SceneExists()) GTEST_SKIP() << "the main scene is not built yet";
    TempDir dir;
    GameSession session(dir.path(), {.seed = 1, .autoplay = true});
    FrameKinds k;
    int score = 0, near = 0;
    bool wasAlive = false;
    for (int frame = 0; frame < 36000; ++frame) {
        testing_support::g_allocations = 0;
        testing_support::g_counting = true;
        session.Frames(1);
        testing_support::g_counting = false;
        const long n = testing_support::g_allocations;

        Saw* saw = GameSession::CurrentSaw();
        const bool alive = saw != nullptr && !saw->Dead();
        const int nowScore = GameSession::Account().Score();
        const int nowNear = saw != nullptr ? saw->ConsecutiveNearMisses() : 0;
        const bool cut = alive && nowScore > score, nearMiss = alive && nowNear > near, death = wasAlive && !alive;
        if (cut) {
            ++k.cutFrames;
            k.maxCut = std::max(k.maxCut, n);
        }
        if (nearMiss) {
            ++k.nearMissFrames;
            k.maxNearMiss = std::max(k.maxNearMiss, n);
        }
        if (death) {
            ++k.deathFrames;
            k.maxDeath = std::max(k.maxDeath, n);
            k.deaths.push_back(n);
        }
        if (alive && wasAlive && !cut && !nearMiss && Game::Stage() == GameStage::InGame) {
            ++k.plainFrames;
            k.maxPlain = std::max(k.maxPlain, n);
            EXPECT_EQ(n, 0) << "frame " << frame << " allocated with nothing happening in it";
        }
        score = nowScore;
        near = nowNear;
        wasAlive = alive;
    }
    // The run had every kind of frame, so the plain ones were told apart from the others.
    EXPECT_GT(k.plainFrames, 30000);
    EXPECT_GT(k.cutFrames, 0);
    EXPECT_GT(k.nearMissFrames, 0);
    EXPECT_GT(k.deathFrames, 0);
    EXPECT_EQ(k.maxPlain, 0);
    // A near miss's popup text is measured with the font already open at its size.
    EXPECT_EQ(k.maxNearMiss, 0);
    // What a cut and a death still cost, exactly, so that a change either way shows: a cut's clones
    // rebuild their components (52 with two cuts in one frame); a death in play takes its wreckage
    // back off the shelf (reserved with the saw) and still allocates a little on the way, and a
    // death seen from the menu allocates once. Announcing a stage change walks copies of the
    // handlers that share their callables.
    EXPECT_EQ(k.maxCut, 42);
    EXPECT_EQ(k.deaths, (std::vector<long>{0, 0, 0, 0}));
    RecordProperty("max_cut_frame", static_cast<int>(k.maxCut));
    RecordProperty("max_near_miss_frame", static_cast<int>(k.maxNearMiss));
    RecordProperty("max_death_frame", static_cast<int>(k.maxDeath));
}

} // namespace
