// Heap calls frame by frame while the seeded autoplay bot plays the real scene, counted at the C
// allocator (malloc, calloc, realloc, aligned; operator new ends there): once the first run has
// started, no frame makes one (a frame of play in which nothing happens, a cut, a near miss,
// a death, the end of a run, the menu and a run restart all allocate nothing).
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
    long runStarts = 0, runEnds = 0, otherFrames = 0; // after the first run started
};

TEST(FrameAllocations, PlainFramesOfPlayAllocateNothing) {
    if (!e2e::SceneExists()) GTEST_SKIP() << "the main scene is not built yet";
    TempDir dir;
    GameSession session(dir.path(), {.seed = 1, .autoplay = true});
    FrameKinds k;
    int score = 0, near = 0;
    bool wasAlive = false, started = false;
    GameStage stage = Game::Stage();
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
            EXPECT_EQ(n, 0) << "frame " << frame << " allocated for a cut";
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
        // From the frame after the first run started, every frame: deaths, the end of a run (its
        // panel, a new best's glow, the save), the menu and run restarts included.
        const GameStage nowStage = Game::Stage();
        if (started && !cut) {
            if (nowStage != stage && nowStage == GameStage::InGame) ++k.runStarts;
            else if (nowStage != stage && nowStage == GameStage::LevelEnd) ++k.runEnds;
            else if (!death && !nearMiss && !(alive && wasAlive)) ++k.otherFrames;
            EXPECT_EQ(n, 0) << "frame " << frame << " allocated after the first run had started (stage "
                            << static_cast<int>(nowStage) << (death ? ", a death" : "") << ")";
        }
        if (nowStage == GameStage::InGame) started = true;
        stage = nowStage;
        score = nowScore;
        near = nowNear;
        wasAlive = alive;
    }
    // The run had every kind of frame, so the plain ones were told apart from the others.
    EXPECT_GT(k.plainFrames, 30000);
    EXPECT_GT(k.cutFrames, 0);
    EXPECT_GT(k.nearMissFrames, 0);
    EXPECT_GT(k.deathFrames, 0);
    EXPECT_GT(k.runStarts, 1) << "a restart";
    EXPECT_GT(k.runEnds, 0);
    EXPECT_GT(k.otherFrames, 0) << "frames out of play";
    EXPECT_EQ(k.maxPlain, 0);
    // A near miss's popup text is measured with the font already open at its size.
    EXPECT_EQ(k.maxNearMiss, 0);
    // A cut's coin and hit effect are trees reserved ahead and made over, sharing their templates'
    // animation states and keeping their buffers: nothing to allocate, also with two cuts in a frame.
    EXPECT_EQ(k.maxCut, 0);
    // A death in play takes its wreckage back off the shelf (reserved with the saw), whether its
    // pieces went one by one or not, and allocates nothing, nor does a death seen from the menu.
    EXPECT_EQ(k.deaths, (std::vector<long>{0, 0, 0, 0}));
    EXPECT_EQ(k.maxDeath, 0);
    RecordProperty("max_cut_frame", static_cast<int>(k.maxCut));
    RecordProperty("max_near_miss_frame", static_cast<int>(k.maxNearMiss));
    RecordProperty("max_death_frame", static_cast<int>(k.maxDeath));
    RecordProperty("counted_at_malloc", testing_support::CountsMallocCalls() ? 1 : 0);
}

} // namespace
