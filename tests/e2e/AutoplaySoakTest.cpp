// Half an hour of play by the autoplay bot, in the program's own set-up: no error, nothing leaks,
// and no pool grows once the first minute has shown what play needs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include "audio/AudioManager.h"
#include "e2e/GameSession.h"
#include "effects/WaftSprite2D.h"
#include "effects/WaftText2D.h"
#include "gameplay/SawDeath.h"
#include "gameplay/SawMoveAndRotate.h"
#include "library/TemplatePool.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using e2e::BotSwitch;
using e2e::GameSession;

// What the session holds at one moment.
struct Census {
    std::size_t objects = 0; // live scene objects, leaving out pooled ones and saw wrecks still falling
    std::size_t blocks = 0; // the pools
    std::size_t textPopups = 0;
    std::size_t spritePopups = 0;
    std::size_t sources = 0;
};

std::size_t TreeSize(const platform::SceneObject& o) {
    std::size_t n = 1;
    for (const platform::Transform* c : o.transform().children()) n += TreeSize(c->gameObject());
    return n;
}

template <class Pool> std::size_t PooledObjects(const Pool& pool) {
    std::size_t n = 0;
    for (const auto& r : pool.allObjects)
        if (r.alive()) n += TreeSize(r->gameObject());
    return n;
}

Census Count(GameSession& g) {
    Census c;
    for (const auto& o : g.scene().objects()) {
        if (!o->IsAlive()) continue;
        ++c.objects;
        // The wreck of a dead saw removes itself once its pieces have fallen off the field.
        if (o->GetComponent<SawDeath>() != nullptr) c.objects -= TreeSize(*o);
    }
    const auto& blocks = GameSession::Spawner().Pool();
    const auto& text = *WaftText2D::Instance()->wafts;
    const auto& sprites = *WaftSprite2D::Instance()->wafts;
    const auto& sources = AudioManager::Instance()->Sources();
    c.objects -= PooledObjects(blocks) + PooledObjects(text) + PooledObjects(sprites) + PooledObjects(sources);
    c.blocks = blocks.allObjects.size();
    c.textPopups = text.allObjects.size();
    c.spritePopups = sprites.allObjects.size();
    c.sources = sources.allObjects.size();
    return c;
}

std::ostream& operator<<(std::ostream& os, const Census& c) {
    return os << c.objects << " objects, pools: " << c.blocks << " blocks, " << c.textPopups << " + " << c.spritePopups
              << " popups, " << c.sources << " sources";
}

// Half an hour of play in which the bot plays for a minute or two at a time (a few seconds in the
// first minute) and the test then ends the run in turn by letting the saw run into the edge, by tapping it into steel, and by
// going home with the back button; the bot then begins the next run.
TEST(AutoplaySoak, HalfAnHourOfPlayEndsCleanWithNoLeakAndNoPoolGrowth) {
    if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
    TempDir dir;
    testing_support::LogCapture log;
    const auto wallStart = std::chrono::steady_clock::now();
    constexpr std::uint64_t kMinute = 3600;
    constexpr std::uint64_t kEnd = 30 * kMinute;
    std::vector<Census> atRunStart; // from the first run begun after the first minute on
    {
        GameSession g(dir.path(), {.seed = 1, .autoplay = true});
        BotSwitch& bot = *g.botSwitch();
        GameStage stage = Game::Stage();
        // The first minute sees each kind of ending once, so it shows the pools what play can ask of them.
        std::uint64_t nextEnding = 15 * 60;
        int endings = 0;
        const auto frame = [] { return platform::Time::frameCount(); };
        const auto step = [&] {
            g.Frames(1);
            const GameStage now = Game::Stage();
            if (now == GameStage::InGame && stage != GameStage::InGame && frame() > kMinute) atRunStart.push_back(Count(g));
            stage = now;
        };
        while (frame() < kEnd) {
            step();
            if (frame() < nextEnding || Game::Stage() != GameStage::InGame || GameSession::CurrentSaw() == nullptr) continue;
            // The test ends this run.
            g.StopBot();
            switch (endings++ % 3) {
            case 0: // no more taps: the saw runs into the edge of the screen
                while (frame() < kEnd && Game::Stage() == GameStage::InGame) step();
                break;
            case 1: { // a tap whenever a swing counts (five a second at most): the saw soon meets steel
                std::uint64_t lastTap = 0;
                while (frame() < kEnd && Game::Stage() == GameStage::InGame) {
                    Saw* saw = GameSession::CurrentSaw();
                    auto* motion = saw ? saw->GetComponent<SawMoveAndRotate>() : nullptr;
                    if (motion && motion->enabled() && motion->CurrentMovePerSecond().y <= 0.f && frame() >= lastTap + 12) {
                        g.input().Tap(GameSession::FieldPoint());
                        lastTap = frame();
                    }
                    step();
                }
                break;
            }
            case 2: // home, with the overlay's back button
                g.PressButton("MainMenu", "/UI/Overlay");
                ASSERT_EQ(Game::Stage(), GameStage::MainMenu);
                break;
            }
            bot.on = true;
            nextEnding = frame() + (endings < 3 ? 10 * 60 : 60 * 60 + static_cast<std::uint64_t>(endings % 4) * 15 * 60);
        }
        const AutoplayBot::Stats& stats = g.bot()->stats();
        std::printf(
            "[ soak     ] %d runs, %d swings (%d without a safe pass), best %d, near-miss record %d, %d games, %lld ms\n",
            stats.runsBegun, stats.swings, stats.forcedSwings, GameSession::Account().BestScore(),
            GameSession::Account().ConsecutiveNearMisses(), GameSession::Account().GamesPlayed(),
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallStart).count()));
        EXPECT_GE(endings, 15);
    }
    ASSERT_GE(atRunStart.size(), 10u);
    const Census& first = atRunStart.front();
    const Census& last = atRunStart.back();
    EXPECT_EQ(last.objects, first.objects) << "first " << first << "; last " << last;
    EXPECT_LE(last.blocks, first.blocks);
    EXPECT_LE(last.textPopups, first.textPopups);
    EXPECT_LE(last.spritePopups, first.spritePopups);
    EXPECT_LE(last.sources, first.sources);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

} // namespace
