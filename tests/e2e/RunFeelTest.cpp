// What a run feels like around its rules, played headless on the real scene through scripted input
// only: pausing (the pause button, the window going to the background) with the 3-2-1 resume, the
// end panel's NEW BEST! and unlock note with the selector's badges, the weight of a death, and the
// main menu's record line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "audio/AudioManager.h"
#include "e2e/GameSession.h"
#include "effects/WaftText2D.h"
#include "gameplay/SawMoveAndRotate.h"
#include "interface/GUIEnd.h"
#include "interface/GUIImpact.h"
#include "interface/GUIPause.h"
#include "interface/GUIQuit.h"
#include "interface/SawSkinSelect.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/Tintable.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"

namespace {

using e2e::GameSession;
using namespace Assets::Scripts::User::Interface::Graphics;

// Stands in for the window: while `away`, the application is in the background.
class Background final : public platform::Subsystem {
public:
    const char* name() const override { return "background"; }
    bool Paused() const override { return away; }
    bool away = false;
};

class RunFeelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
        Start();
    }
    void TearDown() override { game.reset(); }
    void Start(GameSession::Options options = {}) {
        game.reset();
        game = std::make_unique<GameSession>(dir.path(), options);
        game->Frames(2);
    }

    GameSession& g() { return *game; }
    GUIPause& Pause() { return *g().Object("/UI/Pause").GetComponent<GUIPause>(); }
    GUIEnd& End() { return *g().Object("/UI/EndMenu").GetComponent<GUIEnd>(); }
    SawSkinSelect& Selector() { return *g().Object("/UI/MainMenu/SkinSelect").GetComponent<SawSkinSelect>(); }

    void Begin() {
        g().PressButton("Begin", "/UI/MainMenu");
        ASSERT_EQ(Game::Stage(), GameStage::InGame);
    }
    // The saw's first pass, once the column has filled the screen: it cuts wood.
    void FirstCut() {
        StickSpawner& s = GameSession::Spawner();
        ASSERT_TRUE(g().Until([&] { return !s.SpeedOverriden() && s.AutoMoveSync()->value.y == s.speed; }, 600));
        g().TapField();
        ASSERT_TRUE(g().Until([] { return GameSession::Account().Score() >= 1; }, 120));
    }
    // Swings whenever a swing counts until steel breaks the saw.
    void SwingUntilDeath() {
        for (int frame = 0; frame < 1200; ++frame) {
            Saw* saw = GameSession::CurrentSaw();
            if (saw == nullptr) return;
            auto* motion = saw->GetComponent<SawMoveAndRotate>();
            if (motion->enabled() && motion->CurrentMovePerSecond().y <= 0.f && std::fabs(saw->transform().position().x) > 0.05f) {
                g().TapField();
                if (HasFailure()) return;
            } else {
                g().Frames(1);
            }
        }
        ADD_FAILURE() << "the saw did not die";
    }
    void UntilEndPanel() {
        ASSERT_TRUE(g().Until([] { return Game::Stage() == GameStage::LevelEnd; }, 900));
    }

    // The pause button of the run's overlay, where a finger would press it.
    platform::UIButton& PauseButton() {
        platform::UIButton* b = g().Button("Pause", "/UI/Overlay");
        if (b == nullptr) throw std::logic_error("no pause button is shown");
        return *b;
    }
    bool PanelUp() { return g().Shown("/UI/Pause/Panel") && g().Shown("/UI/Pause/Dim"); }

    TempDir dir;
    std::unique_ptr<GameSession> game;
};

// ---- pausing ------------------------------------------------------------------------------------

TEST_F(RunFeelTest, ThePauseButtonStopsGameTimeWithoutSwingingAndTheBackKeyStillDoesNothing) {
    EXPECT_FALSE(g().Shown("/UI/Overlay/Pause")) << "no pause on the main menu";
    Begin();
    FirstCut();
    Saw& saw = *GameSession::CurrentSaw();
    const float swung = saw.LastSwingTime();

    // A press held until the pointer tracker has seen it, while a swing would count.
    auto& motion = *saw.GetComponent<SawMoveAndRotate>();
    ASSERT_TRUE(g().Until([&] { return motion.CurrentMovePerSecond().y < 0.f; }, 300));
    const glm::vec2 button = GameSession::ScreenPoint(PauseButton());
    ASSERT_EQ(platform::UIEvents::SelectableAt(g().scene(), button), &PauseButton());
    MouseController& mouse = *Game::MouseController();
    g().input().PressAt(button);
    ASSERT_TRUE(g().Until([&] { return mouse.Lmb.IsDown(); }, 5));
    g().input().Release();
    g().Frames(3);
    EXPECT_TRUE(Pause().Paused());
    EXPECT_TRUE(PanelUp());
    EXPECT_EQ(g().Text("/UI/Pause/Panel/Title"), "PAUSED");
    EXPECT_FALSE(g().Shown("/UI/Overlay/Pause"));
    EXPECT_EQ(saw.LastSwingTime(), swung) << "the interface kept the tap from the saw";

    const double time = platform::Time::timeD();
    const glm::vec3 at = saw.transform().position();
    const auto steps = platform::Time::physicsStepCount();
    g().Seconds(2);
    EXPECT_EQ(platform::Time::timeD(), time) << "no game time passes while paused";
    EXPECT_EQ(platform::Time::physicsStepCount(), steps);
    EXPECT_EQ(saw.transform().position(), at);

    // Taps on the field while paused do not reach the saw either.
    g().TapAt(GameSession::FieldPoint());
    EXPECT_EQ(saw.LastSwingTime(), swung);

    g().HoldKey("escape");
    EXPECT_EQ(Game::Stage(), GameStage::InGame) << "the back key does nothing during a run";
    EXPECT_FALSE(GameSession::Gui().QuitMenuIsVisible());
    EXPECT_TRUE(PanelUp());
    EXPECT_EQ(platform::Time::timeD(), time);
}

TEST_F(RunFeelTest, ResumeCountsThreeTwoOneOverASecondAndAHalfBeforeTimeFlows) {
    Begin();
    FirstCut();
    g().Press(PauseButton());
    const double time = platform::Time::timeD();
    g().PressButton("Resume", "/UI/Pause");
    ASSERT_TRUE(Pause().CountingDown());
    EXPECT_FALSE(g().Shown("/UI/Pause/Panel"));
    const double start = platform::Time::unscaledTimeD();
    std::string digits;
    while (Pause().CountingDown() && platform::Time::unscaledTimeD() - start < 3.0) {
        EXPECT_EQ(platform::Time::timeD(), time) << "game time waits for the count";
        const std::string d = g().Text("/UI/Pause/Countdown");
        if (digits.empty() || digits.back() != d.back()) digits += d;
        g().Frames(1);
    }
    EXPECT_EQ(digits, "321");
    // Counted from the press that resumed, which PressButton let settle for a few frames.
    EXPECT_NEAR(platform::Time::unscaledTimeD() - start, GUIPause::kCountdownSeconds - 4.0 / 60.0, 2.0 / 60.0);
    g().Frames(2);
    EXPECT_GT(platform::Time::timeD(), time) << "time flows again";
    EXPECT_FALSE(Pause().Paused());
    EXPECT_FALSE(g().Shown("/UI/Pause/Countdown"));
    EXPECT_FALSE(g().Shown("/UI/Pause/Dim"));
    EXPECT_TRUE(g().Shown("/UI/Overlay/Pause"));
    EXPECT_EQ(platform::Time::timeScale(), 1.f);
}

TEST_F(RunFeelTest, GoingToTheBackgroundPausesARunAndComingBackLeavesItBehindThePanel) {
    auto& window = static_cast<Background&>(g().engine().AddSubsystem(std::make_unique<Background>()));
    // On the main menu there is nothing to pause.
    window.away = true;
    g().Frames(3);
    window.away = false;
    g().Frames(2);
    EXPECT_FALSE(Pause().Paused());
    EXPECT_FALSE(PanelUp());

    Begin();
    FirstCut();
    const double time = platform::Time::timeD();
    window.away = true;
    g().Frames(5);
    EXPECT_TRUE(PanelUp()) << "put up before the loop sleeps";
    window.away = false;
    g().Seconds(1);
    EXPECT_TRUE(Pause().Paused()) << "the player resumes, not the window";
    EXPECT_TRUE(PanelUp());
    EXPECT_EQ(platform::Time::timeD(), time);

    // Going away during the count puts the panel back.
    g().PressButton("Resume", "/UI/Pause");
    ASSERT_TRUE(Pause().CountingDown());
    window.away = true;
    g().Frames(2);
    window.away = false;
    g().Frames(2);
    EXPECT_FALSE(Pause().CountingDown());
    EXPECT_TRUE(PanelUp());
    EXPECT_EQ(platform::Time::timeD(), time);

    g().PressButton("Resume", "/UI/Pause");
    ASSERT_TRUE(g().Until([&] { return !Pause().Paused(); }, 120));
    g().Frames(2);
    EXPECT_GT(platform::Time::timeD(), time);
}

// However the run was paused, and with the mouse or a finger, no tap on the panel, on its resume
// button or during the count swings the saw, neither then nor once time runs again; the first
// tap after the count does.
TEST_F(RunFeelTest, TapsOnThePausePanelAndDuringTheCountNeverSwingTheSaw) {
    Background* window = nullptr;
    bool touch = false;
    const auto tap = [&](glm::vec2 at) {
        if (touch) {
            g().input().TouchBegin(1, at);
            g().Frames(1);
            g().input().TouchEnd(1);
            g().Frames(4);
        } else {
            g().TapAt(at);
        }
    };
    struct Way {
        const char* name;
        std::function<void()> pause;
    };
    const Way ways[] = {
        {"the pause button", [&] { tap(GameSession::ScreenPoint(PauseButton())); }},
        {"the window losing focus",
         [&] {
             g().input().LoseFocus();
             window->away = true;
             g().Frames(3);
             tap(GameSession::FieldPoint()); // the click that brings it back
             window->away = false;
             g().Frames(2);
         }},
        {"the page hidden",
         [&] {
             window->away = true;
             g().Frames(3);
             window->away = false;
             g().Frames(2);
         }},
    };
    for (const bool withTouch : {false, true}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (withTouch ? ", by touch" : ", by mouse"));
            Start();
            window = &static_cast<Background&>(g().engine().AddSubsystem(std::make_unique<Background>()));
            touch = withTouch;
            Begin();
            FirstCut();
            Saw& saw = *GameSession::CurrentSaw();
            auto& motion = *saw.GetComponent<SawMoveAndRotate>();
            // Heading outwards, where a tap would swing the saw.
            ASSERT_TRUE(g().Until([&] { return motion.CurrentMovePerSecond().y < 0.f; }, 300));
            const float swung = saw.LastSwingTime();

            way.pause();
            ASSERT_TRUE(Pause().Paused());
            ASSERT_TRUE(PanelUp());
            tap(GameSession::FieldPoint());
            platform::UIButton* resume = g().Button("Resume", "/UI/Pause");
            ASSERT_NE(resume, nullptr);
            tap(GameSession::ScreenPoint(*resume));
            ASSERT_TRUE(Pause().CountingDown());
            g().Frames(20);
            tap(GameSession::FieldPoint());
            ASSERT_TRUE(g().Until([&] { return !Pause().Paused(); }, 120));
            g().Frames(10);
            ASSERT_TRUE(motion.CurrentMovePerSecond().y < 0.f) << "a swing would still count";
            EXPECT_EQ(saw.LastSwingTime(), swung) << "no tap of the pause swung the saw";

            tap(GameSession::FieldPoint());
            EXPECT_GT(saw.LastSwingTime(), swung) << "a tap once time runs swings";
        }
    }
}

// Everything a paused run shows stands still behind the panel: the saw, the column, the popups in
// flight, the clouds, the particles and the puppets, in place, size, turn and colour.
TEST_F(RunFeelTest, NothingInTheWorldMovesWhilePaused) {
    Start({.seed = 1, .autoplay = true});
    auto& window = static_cast<Background&>(g().engine().AddSubsystem(std::make_unique<Background>()));
    // The bot plays until a near miss has just sent a face out of the saw, with wood chips flying.
    const auto popupsInFlight = [] {
        int n = 0;
        for (const auto& p : WaftText2D::Instance()->wafts->allObjects)
            if (const WaftTextEntity2D* e = p.tryGet(); e != nullptr && e->gameObject().activeInHierarchy()) ++n;
        return n;
    };
    const auto particlesFlying = [&] {
        int n = 0;
        for (const auto& o : g().scene().objects())
            if (o->IsAlive() && o->activeInHierarchy())
                for (const auto* burst : o->GetComponents<platform::ParticleBurst>()) n += burst->aliveCount();
        return n;
    };
    int before = 0;
    ASSERT_TRUE(g().Until(
        [&] {
            const int now = popupsInFlight();
            const bool fresh = now > before;
            before = now;
            return fresh && particlesFlying() > 0;
        },
        36000));
    window.away = true; // the quickest pause: it takes hold at once
    g().Frames(1);
    window.away = false;
    g().Frames(1);
    ASSERT_TRUE(Pause().Paused());
    ASSERT_GT(popupsInFlight(), 0);

    struct Look {
        std::string what;
        glm::vec3 position, scale;
        glm::quat rotation;
        std::vector<float> more; // colours, particles
    };
    const platform::SceneObject& panel = g().Object("/UI/Pause");
    const auto look = [&] {
        std::vector<Look> all;
        for (const auto& o : g().scene().objects()) {
            if (!o->IsAlive() || !o->activeInHierarchy() || o->transform().IsChildOf(panel.transform())) continue;
            Look l{o->Path(), o->transform().position(), o->transform().lossyScale(), o->transform().rotation(), {}};
            for (const platform::Component* c : o->components()) {
                if (const auto* t = dynamic_cast<const platform::Tintable*>(c)) {
                    const platform::Color k = t->color();
                    l.more.insert(l.more.end(), {k.r, k.g, k.b, k.a});
                }
                if (const auto* burst = dynamic_cast<const platform::ParticleBurst*>(c)) {
                    platform::ParticleBurst::ParticleView v;
                    for (int i = 0; burst->Particle(i, v); ++i)
                        l.more.insert(l.more.end(), {v.position.x, v.position.y, v.rotation, v.alpha, v.size});
                }
            }
            all.push_back(std::move(l));
        }
        return all;
    };
    const std::vector<Look> first = look();
    g().Frames(60);
    const std::vector<Look> last = look();
    ASSERT_EQ(first.size(), last.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].what);
        EXPECT_EQ(first[i].position, last[i].position);
        EXPECT_EQ(first[i].scale, last[i].scale);
        EXPECT_EQ(first[i].rotation, last[i].rotation);
        EXPECT_EQ(first[i].more, last[i].more);
    }
    EXPECT_GT(popupsInFlight(), 0) << "the popups wait for the run too";
}

TEST_F(RunFeelTest, HomeFromThePausePanelEndsTheRunAndTimeFlowsOnTheMainMenu) {
    Begin();
    FirstCut();
    g().Press(PauseButton());
    g().PressButton("MainMenu", "/UI/Pause");
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
    EXPECT_FALSE(Pause().Paused());
    EXPECT_FALSE(PanelUp());
    EXPECT_EQ(platform::Time::timeScale(), 1.f);
    EXPECT_EQ(GameSession::Account().GamesPlayed(), 1);
    const double time = platform::Time::timeD();
    g().Frames(10);
    EXPECT_GT(platform::Time::timeD(), time);
}

// ---- the end panel and the main menu --------------------------------------------------------

TEST_F(RunFeelTest, OnlyARunThatSetsANewBestSaysSo) {
    Begin();
    FirstCut();
    SwingUntilDeath();
    UntilEndPanel();
    ASSERT_FALSE(HasFailure());
    const int best = GameSession::Account().BestScore();
    ASSERT_GE(best, 1);
    EXPECT_TRUE(End().ShowsNewBest());
    EXPECT_TRUE(g().Shown("/UI/EndMenu/Elements/NewBest"));
    EXPECT_EQ(g().Text("/UI/EndMenu/Elements/NewBest"), "NEW BEST!");

    // The next run cuts once and runs off the edge: no better than the best.
    g().PressButton("Begin", "/UI/EndMenu");
    FirstCut();
    ASSERT_TRUE(g().Until([] { return GameSession::CurrentSaw() == nullptr; }, 900)) << "the saw ran off the screen";
    UntilEndPanel();
    ASSERT_LE(GameSession::Account().Score(), best);
    EXPECT_EQ(GameSession::Account().BestScore(), best);
    EXPECT_FALSE(End().ShowsNewBest());
    EXPECT_FALSE(g().Shown("/UI/EndMenu/Elements/NewBest"));
    EXPECT_FALSE(End().ShowsUnlockNote()) << "nothing came within reach";

    g().PressButton("MainMenu", "/UI/EndMenu");
    EXPECT_EQ(g().Text("/UI/MainMenu/Stats"),
              "GAMES 2   NEAR-MISS RECORD " + std::to_string(GameSession::Account().ConsecutiveNearMisses()));
}

TEST_F(RunFeelTest, ARunThatBringsASkinWithinReachSaysSoAndTheArrowsWearABadgeUntilItIsSeen) {
    Start({.seed = 1, .autoplay = true});
    EXPECT_FALSE(Selector().HasNews());
    EXPECT_FALSE(g().Shown("/UI/MainMenu/SkinSelect/Next/Badge"));
    // The bot plays until an end panel tells of a saw within reach.
    ASSERT_TRUE(g().Until([&] { return End().ShowsUnlockNote(); }, 36000));
    g().StopBot();
    EXPECT_TRUE(g().Shown("/UI/EndMenu/Elements/UnlockNote"));
    EXPECT_TRUE(Selector().HasNews());

    if (Game::Stage() == GameStage::LevelEnd) g().PressButton("MainMenu", "/UI/EndMenu");
    ASSERT_EQ(Game::Stage(), GameStage::MainMenu);
    EXPECT_TRUE(g().Shown("/UI/MainMenu/SkinSelect/Previous/Badge"));
    EXPECT_TRUE(g().Shown("/UI/MainMenu/SkinSelect/Next/Badge"));

    // Browse until every skin within reach has been on display; the badges stay until then.
    int presses = 0;
    while (Selector().HasNews() && presses < 12) {
        EXPECT_TRUE(g().Shown("/UI/MainMenu/SkinSelect/Next/Badge"));
        g().PressButton("Next", "/UI/MainMenu/SkinSelect");
        ++presses;
    }
    EXPECT_FALSE(Selector().HasNews());
    EXPECT_FALSE(g().Shown("/UI/MainMenu/SkinSelect/Previous/Badge"));
    EXPECT_FALSE(g().Shown("/UI/MainMenu/SkinSelect/Next/Badge"));
    EXPECT_TRUE(g().Shown("/UI/MainMenu/SkinSelect/Unlock")) << "it rests on a locked skin that can be unlocked";
}

// ---- taps that do nothing ----------------------------------------------------------------------

// Taps the saw ignores (it climbs back towards the middle) are heard, and a seeded run with them
// goes exactly as the same run without them: the same column, the same scores and records.
TEST_F(RunFeelTest, IgnoredTapsAreHeardAndLeaveASeededRunAsItWas) {
    struct Outcome {
        int best = 0, games = 0, record = 0, score = 0;
        std::vector<glm::vec3> blocks;
        bool operator==(const Outcome&) const = default;
    };
    Outcome outcomes[2];
    int ignored = 0, heard = 0;
    long allocations = 0;
    for (const bool tapping : {false, true}) {
        TempDir data; // a fresh player each time
        game.reset();
        game = std::make_unique<GameSession>(data.path(), GameSession::Options{.seed = 1, .autoplay = true});
        for (int frame = 0; frame < 3 * 3600; ++frame) {
            Saw* saw = GameSession::CurrentSaw();
            if (tapping && saw != nullptr && frame % 5 == 0) {
                auto* motion = saw->GetComponent<SawMoveAndRotate>();
                if (motion->enabled() && motion->CurrentMovePerSecond().y > 0.f) {
                    // After the first few (the pools warming up) a tap allocates nothing.
                    testing_support::g_allocations = 0;
                    testing_support::g_counting = ignored >= 5;
                    saw->Swing();
                    testing_support::g_counting = false;
                    allocations += testing_support::g_allocations;
                    ++ignored;
                    for (const auto& source : AudioManager::Instance()->Sources().allObjects)
                        if (const platform::AudioSource* a = source.tryGet();
                            a && a->IsPlaying() && a->clip && a->clip->name() == "tap_ignored")
                            ++heard;
                }
            }
            g().Frames(1);
        }
        Outcome& o = outcomes[tapping ? 1 : 0];
        o.best = GameSession::Account().BestScore();
        o.games = GameSession::Account().GamesPlayed();
        o.record = GameSession::Account().ConsecutiveNearMisses();
        o.score = GameSession::Account().Score();
        for (const auto& b : GameSession::Spawner().Pool().allObjects)
            if (const StickBlock* block = b.tryGet(); block && block->gameObject().activeInHierarchy())
                o.blocks.push_back(block->transform().position());
        game.reset();
    }
    ASSERT_GT(ignored, 50) << "the saw climbed often enough to be tapped";
    EXPECT_GE(heard, ignored) << "every ignored tap is heard";
    EXPECT_EQ(allocations, 0) << "an ignored tap allocates nothing";
    EXPECT_GT(outcomes[0].games, 0);
    EXPECT_EQ(outcomes[1], outcomes[0]);
}

// ---- the weight of a death ----------------------------------------------------------------------

TEST_F(RunFeelTest, ADeathShakesAndFlashesTheScreenWithItsCrashAndPutsTheCameraBack) {
    const glm::vec3 rest = platform::Camera::Main().position();
    Begin();
    FirstCut();
    SwingUntilDeath();
    ASSERT_FALSE(HasFailure());
    g().Frames(2);
    GUIImpact& impact = *GUIImpact::Instance();
    EXPECT_TRUE(impact.Striking());
    EXPECT_NE(platform::Camera::Main().position(), rest) << "the camera shakes";
    EXPECT_TRUE(g().Shown("/UI/Impact/Flash"));
    bool crash = false;
    for (const auto& source : AudioManager::Instance()->Sources().allObjects)
        if (const platform::AudioSource* s = source.tryGet(); s && s->IsPlaying() && s->clip && s->clip->name() == "death")
            crash = true;
    EXPECT_TRUE(crash) << "the crash plays over the steel impact";

    g().Seconds(0.45);
    EXPECT_FALSE(impact.Striking());
    EXPECT_EQ(platform::Camera::Main().position(), rest);
    EXPECT_FALSE(g().Shown("/UI/Impact/Flash"));
}

} // namespace
