// A run on the real scene, played headless through scripted input only: the play button, the first
// tap, a wooden cut, death on steel with the input blocked and given back, the end panel half a
// second later, retry, home, and the back key on the main menu.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "e2e/GameSession.h"
#include "gameplay/CoinParent.h"
#include "gameplay/SawMoveAndRotate.h"
#include "gameplay/StickBlock.h"
#include "library/Movement/Vector3andSpace.h"
#include "library/TemplatePool.h"
#include "platform/core/Application.h"
#include "platform/physics/CircleCollider2D.h"
#include "support/TempDir.h"

namespace {

using e2e::GameSession;

class PlayThroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
        game = std::make_unique<GameSession>(dir.path());
        game->Frames(2);
    }
    void TearDown() override { game.reset(); }

    GameSession& g() { return *game; }

    void BeginFromMainMenu() {
        ASSERT_EQ(Game::Stage(), GameStage::MainMenu);
        g().PressButton("Begin", "/UI/MainMenu");
        ASSERT_EQ(Game::Stage(), GameStage::InGame);
    }
    // The column reaches from the top of the screen to the bottom and has slowed to its speed.
    void WaitForFullColumn() {
        StickSpawner& s = GameSession::Spawner();
        ASSERT_TRUE(g().Until([&] { return !s.SpeedOverriden() && s.AutoMoveSync()->value.y == s.speed; }, 600));
    }
    // Starts the saw and lets it cross the column once: the first pass of a run meets wood only.
    void FirstCut() {
        WaitForFullColumn();
        g().TapField();
        ASSERT_TRUE(g().Until([] { return GameSession::Account().Score() >= 1; }, 120)) << "the saw crossed the column";
    }
    // Keeps the saw going back and forth through the column (a tap as soon as a swing counts) until
    // a steel block comes down onto it. Returns the saw's last position.
    glm::vec3 SwingUntilDeath() {
        glm::vec3 last{0.f};
        for (int frame = 0; frame < 1200; ++frame) {
            Saw* saw = GameSession::CurrentSaw();
            if (saw == nullptr) return last;
            last = saw->transform().position();
            auto* motion = saw->GetComponent<SawMoveAndRotate>();
            if (motion->enabled() && motion->CurrentMovePerSecond().y <= 0.f && std::fabs(last.x) > 0.05f) {
                g().TapField();
                if (HasFailure()) return last;
            } else {
                g().Frames(1);
            }
        }
        ADD_FAILURE() << "the saw did not die";
        return last;
    }

    TempDir dir;
    std::unique_ptr<GameSession> game;
};

TEST_F(PlayThroughTest, ThePlayButtonStartsARunWithTheSawStandingAtTheStart) {
    EXPECT_TRUE(g().Shown("/UI/MainMenu"));
    EXPECT_EQ(g().Text("/UI/MainMenu/Best/Value"), "0");
    EXPECT_EQ(GameSession::CurrentSaw(), nullptr);
    BeginFromMainMenu();
    EXPECT_FALSE(g().Shown("/UI/MainMenu"));
    Saw* saw = GameSession::CurrentSaw();
    ASSERT_NE(saw, nullptr);
    const glm::vec3 start = g().Object("/Zintor/StartLocation").transform().position();
    EXPECT_FLOAT_EQ(saw->transform().position().x, start.x);
    EXPECT_EQ(g().Text("/UI/Overlay/Score"), "0");
    EXPECT_TRUE(g().Shown("/UI/Overlay/Back"));
    g().Seconds(1);
    EXPECT_FLOAT_EQ(saw->transform().position().x, start.x) << "the saw waits for the first tap";
    EXPECT_GT(GameSession::Spawner().Pool().HandedOutCount(), 1u) << "the column is coming down";
}

TEST_F(PlayThroughTest, ATapStartsTheSawTowardsTheColumn) {
    BeginFromMainMenu();
    Saw& saw = *GameSession::CurrentSaw();
    const float x0 = saw.transform().position().x;
    g().TapField();
    auto& motion = *saw.GetComponent<SawMoveAndRotate>();
    EXPECT_TRUE(motion.enabled());
    EXPECT_EQ(motion.movePerSecond, glm::vec2(1.f, 3.f));
    EXPECT_GT(saw.LastSwingTime(), 0.f);
    g().Frames(10);
    EXPECT_GT(saw.transform().position().x, x0 + 0.1f);
}

TEST_F(PlayThroughTest, AWoodenCutScoresAPointAndLeavesACoin) {
    BeginFromMainMenu();
    FirstCut();
    // A pass right across the joint of two blocks cuts both in the same step.
    const int score = GameSession::Account().Score();
    EXPECT_GE(score, 1);
    EXPECT_LE(score, 2);
    EXPECT_EQ(GameSession::Account().BestScore(), score);
    EXPECT_EQ(g().Text("/UI/Overlay/Score"), std::to_string(score));
    int hit = 0, coins = 0;
    for (const platform::Transform* child : GameSession::Spawner().transform().children()) {
        const platform::SceneObject& block = child->gameObject();
        if (!block.activeInHierarchy() || !block.GetComponent<StickBlock>()->IsHit()) continue;
        ++hit;
        for (const platform::Transform* c : child->children()) coins += c->gameObject().GetComponent<CoinParent>() ? 1 : 0;
    }
    EXPECT_EQ(hit, score) << "one point per cut block";
    EXPECT_EQ(coins, score) << "each coin sits under its cut block";
    EXPECT_EQ(GameSession::CurrentSaw()->ConsecutiveCoins().size(), static_cast<std::size_t>(score));
}

TEST_F(PlayThroughTest, SteelKillsTheSawBlocksInputForAFrameAndTheEndPanelComesHalfASecondLater) {
    BeginFromMainMenu();
    FirstCut();
    const platform::Ref<Saw> saw(GameSession::CurrentSaw());
    const glm::vec2 back = GameSession::ScreenPoint(*g().Button("MainMenu", "/UI/Overlay"));
    const glm::vec3 last = SwingUntilDeath();
    ASSERT_FALSE(HasFailure());
    ASSERT_FALSE(saw.alive());
    EXPECT_LT(std::fabs(last.x), 1.f) << "it died in the column, not at the edge of the screen";
    const double deathTime = platform::Time::timeD();
    const int score = GameSession::Account().Score();
    EXPECT_GE(score, 1);

    // The frame of the death: input is off, and the blocker swallows presses.
    EXPECT_TRUE(GameSession::Gui().DisableInput());
    EXPECT_TRUE(g().Shown("/UI/Blocking/InputBlocker"));
    EXPECT_EQ(platform::UIEvents::SelectableAt(g().scene(), back), nullptr);
    EXPECT_TRUE(GameSession::Spawner().Paused()) << "the column stopped";
    EXPECT_EQ(Game::Stage(), GameStage::InGame);
    // One frame later it is given back.
    g().Frames(1);
    EXPECT_FALSE(GameSession::Gui().DisableInput());
    EXPECT_FALSE(g().Shown("/UI/Blocking/InputBlocker"));

    ASSERT_TRUE(g().Until([] { return Game::Stage() == GameStage::LevelEnd; }, 60));
    EXPECT_NEAR(platform::Time::timeD() - deathTime, 0.5, 1.5 / 60.0);
    EXPECT_TRUE(g().Shown("/UI/LevelEnd/EndingDialog"));
    EXPECT_TRUE(g().Shown("/UI/EndMenu/Elements"));
    EXPECT_EQ(g().Text("/UI/LevelEnd/EndingDialog/Score"), std::to_string(score));
    EXPECT_EQ(g().Text("/UI/LevelEnd/EndingDialog/Best/Value"), std::to_string(GameSession::Account().BestScore()));
    EXPECT_EQ(GameSession::Account().GamesPlayed(), 1);
    EXPECT_EQ(g().store().GetInt("GamesPlayed", 0), 1) << "the run was saved";
    EXPECT_EQ(g().store().GetInt("BestScore", 0), score);
}

TEST_F(PlayThroughTest, RetryStartsANewRunAtZero) {
    BeginFromMainMenu();
    FirstCut();
    SwingUntilDeath();
    ASSERT_TRUE(g().Until([] { return Game::Stage() == GameStage::LevelEnd; }, 60));
    const int best = GameSession::Account().BestScore();
    g().PressButton("Begin", "/UI/EndMenu");
    EXPECT_EQ(Game::Stage(), GameStage::InGame);
    EXPECT_EQ(GameSession::Account().Score(), 0);
    EXPECT_EQ(GameSession::Account().BestScore(), best);
    EXPECT_EQ(g().Text("/UI/Overlay/Score"), "0");
    EXPECT_FALSE(g().Shown("/UI/EndMenu/Elements"));
    EXPECT_FALSE(g().Shown("/UI/LevelEnd/EndingDialog"));
    Saw* saw = GameSession::CurrentSaw();
    ASSERT_NE(saw, nullptr);
    EXPECT_FALSE(saw->Dead());
    EXPECT_FALSE(GameSession::Spawner().Paused());
    // And it plays like the first.
    FirstCut();
    EXPECT_GE(GameSession::Account().Score(), 1);
    EXPECT_EQ(g().Text("/UI/Overlay/Score"), std::to_string(GameSession::Account().Score()));
}

TEST_F(PlayThroughTest, HomeReturnsToTheMainMenuAndClearsTheColumn) {
    BeginFromMainMenu();
    FirstCut();
    SwingUntilDeath();
    ASSERT_TRUE(g().Until([] { return Game::Stage() == GameStage::LevelEnd; }, 60));
    g().PressButton("MainMenu", "/UI/EndMenu");
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
    EXPECT_TRUE(g().Shown("/UI/MainMenu"));
    EXPECT_FALSE(g().Shown("/UI/EndMenu/Elements"));
    EXPECT_EQ(g().Text("/UI/MainMenu/Best/Value"), std::to_string(GameSession::Account().BestScore()));
    EXPECT_EQ(GameSession::Spawner().Pool().HandedOutCount(), 0u);
    EXPECT_EQ(GameSession::Account().GamesPlayed(), 1) << "leaving the end panel counts no further game";
    EXPECT_NE(g().Button("Begin", "/UI/MainMenu"), nullptr);
}

TEST_F(PlayThroughTest, TheBackKeyOnTheMainMenuOpensTheQuitDialogAndNoCloses) {
    EXPECT_FALSE(GameSession::Gui().QuitMenuIsVisible());
    g().HoldKey("escape");
    EXPECT_TRUE(GameSession::Gui().QuitMenuIsVisible());
    EXPECT_TRUE(g().Shown("/UI/Quit/Panel"));
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
    // Held again, nothing more happens; "NO" closes it.
    g().HoldKey("escape");
    EXPECT_TRUE(GameSession::Gui().QuitMenuIsVisible());
    g().PressButton("ToggleQuitMenu", "/UI/Quit");
    EXPECT_FALSE(GameSession::Gui().QuitMenuIsVisible());
    EXPECT_FALSE(platform::Application::IsQuitting());
}

TEST_F(PlayThroughTest, TheBackKeyDuringARunDoesNothing) {
    BeginFromMainMenu();
    g().HoldKey("escape");
    EXPECT_EQ(Game::Stage(), GameStage::InGame);
    EXPECT_FALSE(GameSession::Gui().QuitMenuIsVisible());
}

TEST_F(PlayThroughTest, YesInTheQuitDialogEndsTheProgram) {
    g().HoldKey("escape");
    g().PressButton("Quit", "/UI/Quit");
    EXPECT_TRUE(platform::Application::IsQuitting());
}

// The back key opens the quit dialog over whatever dialog is open on the main menu, and the quit
// dialog's buttons take the taps there.
TEST_F(PlayThroughTest, TheQuitDialogOpensAboveEveryOtherDialog) {
    struct Case {
        const char* name;
        const char* opener; // the main menu's button that opens a dialog first, if any
        const char* openerUnder;
        const char* dialog; // that dialog
        bool dialogStaysOpen; // after the quit dialog has been closed again
    };
    const Case cases[] = {
        {"no other dialog", nullptr, nullptr, nullptr, false},
        {"the how-to-play dialog", "ToggleDialog", "/UI/MainMenu", "/UI/Dialogs/InfoDialog", true},
        {"the settings dialog", "ToggleSettings", "/UI", "/UI/Settings/Panel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.opener != nullptr) {
            g().PressButton(c.opener, c.openerUnder);
            ASSERT_TRUE(g().Shown(c.dialog));
        }
        g().HoldKey("escape");
        ASSERT_TRUE(GameSession::Gui().QuitMenuIsVisible());
        for (const char* button : {"Quit", "ToggleQuitMenu"}) {
            platform::UIButton* b = g().Button(button, "/UI/Quit");
            ASSERT_NE(b, nullptr) << button;
            EXPECT_EQ(platform::UIEvents::SelectableAt(g().scene(), GameSession::ScreenPoint(*b)), b) << button << " is covered";
        }
        g().PressButton("ToggleQuitMenu", "/UI/Quit");
        EXPECT_FALSE(GameSession::Gui().QuitMenuIsVisible());
        EXPECT_FALSE(platform::Application::IsQuitting());
        if (c.dialog != nullptr) {
            EXPECT_EQ(g().Shown(c.dialog), c.dialogStaysOpen);
            if (c.dialogStaysOpen) g().PressButton("SetActive", c.dialog); // its close button
        }
    }
}

} // namespace
