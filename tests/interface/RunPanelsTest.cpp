// The panels around a run, on the game's own scene driven through its controller (no play): the
// pause with its 3-2-1 resume, the window going to the background, the end panel's NEW BEST! and
// unlock note with the skin selector's badges, the main menu's record line, and a death's impact.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "interface/GUIImpact.h"
#include "interface/GUIPause.h"
#include "interface/SawSkinSelect.h"
#include "platform/loop/Subsystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIText.h"
#include "support/GameWorld.h"

namespace {

using namespace game_world;

// Stands in for the window: while `away`, the application is in the background.
class Background final : public platform::Subsystem {
public:
    const char* name() const override { return "background"; }
    bool Paused() const override { return away; }
    bool away = false;
};

class RunPanelsTest : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        LoadGameScene();
        StepFrames(1);
        ASSERT_EQ(Game::Stage(), GameStage::MainMenu);
    }
    Zintor& Controller() { return *Zintor::Instance(); }
    gfx::GUIPause& Pause() { return At<gfx::GUIPause>("/UI/Pause"); }
    gfx::GUIEnd& End() { return At<gfx::GUIEnd>("/UI/EndMenu"); }
    ::SawSkinSelect& Selector() { return At<::SawSkinSelect>("/UI/MainMenu/SkinSelect"); }
    bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
    bool PanelUp() { return Shown("/UI/Pause/Panel") && Shown("/UI/Pause/Dim"); }
    void Begin() {
        Controller().Begin();
        StepFrames(2);
        ASSERT_EQ(Game::Stage(), GameStage::InGame);
    }
    // A run that ends with `score` points, its panel at once.
    void RunScoring(int score) {
        Begin();
        Account().SetScore(score);
        Controller().End(0.f);
        StepFrames(1);
        ASSERT_EQ(Game::Stage(), GameStage::LevelEnd);
    }
};

// ---- the pause ----------------------------------------------------------------------------------

TEST_F(RunPanelsTest, ThePauseStopsGameTimeAndResumeCountsThreeTwoOneOverASecondAndAHalf) {
    Pause().Pause();
    EXPECT_FALSE(Pause().Paused()) << "nothing to pause on the main menu";
    EXPECT_FALSE(PanelUp());
    EXPECT_EQ(platform::Time::timeScale(), 1.f);
    Pause().Resume();
    EXPECT_FALSE(Pause().CountingDown()) << "nothing to resume";

    Begin();
    EXPECT_TRUE(Shown("/UI/Overlay/Pause"));
    Pause().Pause();
    StepFrames(1);
    EXPECT_TRUE(Pause().Paused());
    EXPECT_FALSE(Pause().CountingDown());
    EXPECT_TRUE(PanelUp());
    EXPECT_FALSE(Shown("/UI/Pause/Countdown"));
    EXPECT_FALSE(Shown("/UI/Overlay/Pause"));
    EXPECT_EQ(platform::Time::timeScale(), 0.f);
    const double time = platform::Time::timeD();
    const auto steps = platform::Time::physicsStepCount();
    StepFrames(120);
    EXPECT_EQ(platform::Time::timeD(), time) << "no game time passes while paused";
    EXPECT_EQ(platform::Time::physicsStepCount(), steps);

    Pause().Resume();
    EXPECT_TRUE(Pause().CountingDown());
    EXPECT_TRUE(Pause().Paused());
    EXPECT_FALSE(Shown("/UI/Pause/Panel"));
    EXPECT_TRUE(Shown("/UI/Pause/Dim"));
    EXPECT_TRUE(Shown("/UI/Pause/Countdown"));
    Pause().Resume(); // a second press during the count changes nothing
    const double start = platform::Time::unscaledTimeD();
    std::string digits;
    int frames = 0;
    while (Pause().CountingDown() && frames < 300) {
        const std::string d = At<platform::UIText>("/UI/Pause/Countdown").text();
        if (!d.empty() && (digits.empty() || digits.back() != d.back())) digits += d;
        EXPECT_EQ(platform::Time::timeD(), time) << "game time waits for the count";
        StepFrames(1);
        ++frames;
    }
    EXPECT_EQ(digits, "321");
    EXPECT_NEAR(platform::Time::unscaledTimeD() - start, gfx::GUIPause::kCountdownSeconds, 1.5 / 60.0);
    EXPECT_FALSE(Pause().Paused());
    EXPECT_EQ(platform::Time::timeScale(), 1.f);
    EXPECT_FALSE(Shown("/UI/Pause/Dim"));
    EXPECT_FALSE(Shown("/UI/Pause/Countdown"));
    EXPECT_TRUE(Shown("/UI/Overlay/Pause"));
    StepFrames(2);
    EXPECT_GT(platform::Time::timeD(), time) << "time flows again";
}

TEST_F(RunPanelsTest, TheBackgroundPausesARunAndLeavesItBehindThePanel) {
    auto& window = static_cast<Background&>(engine().AddSubsystem(std::make_unique<Background>()));
    window.away = true;
    StepFrames(3);
    window.away = false;
    StepFrames(2);
    EXPECT_FALSE(Pause().Paused()) << "the main menu is not paused";
    EXPECT_FALSE(PanelUp());

    Begin();
    const double time = platform::Time::timeD();
    window.away = true;
    StepFrames(5);
    EXPECT_TRUE(PanelUp()) << "put up before the loop sleeps";
    window.away = false;
    StepFrames(60);
    EXPECT_TRUE(Pause().Paused()) << "the player resumes, not the window";
    EXPECT_TRUE(PanelUp());
    EXPECT_EQ(platform::Time::timeD(), time);

    // Away during the count: back to the panel, and the count starts again from three.
    Pause().Resume();
    StepFrames(40);
    ASSERT_TRUE(Pause().CountingDown());
    window.away = true;
    StepFrames(2);
    window.away = false;
    StepFrames(2);
    EXPECT_FALSE(Pause().CountingDown());
    EXPECT_TRUE(PanelUp());
    EXPECT_EQ(platform::Time::timeD(), time);
    Pause().Resume();
    StepFrames(2);
    EXPECT_EQ(At<platform::UIText>("/UI/Pause/Countdown").text(), "3");
}

TEST_F(RunPanelsTest, LeavingThePausedRunTakesThePauseAwayWithTheTimeScale) {
    Begin();
    Pause().Pause();
    ASSERT_TRUE(Pause().Paused());
    Controller().MainMenu();
    EXPECT_FALSE(Pause().Paused());
    EXPECT_FALSE(Shown("/UI/Pause/Dim"));
    EXPECT_FALSE(Shown("/UI/Pause/Panel"));
    EXPECT_FALSE(Shown("/UI/Overlay/Pause"));
    EXPECT_EQ(platform::Time::timeScale(), 1.f);
    const double time = platform::Time::timeD();
    StepFrames(10);
    EXPECT_GT(platform::Time::timeD(), time);

    // Counting down when the run is restarted: the count goes too.
    Begin();
    Pause().Pause();
    Pause().Resume();
    ASSERT_TRUE(Pause().CountingDown());
    Controller().Begin();
    StepFrames(1);
    EXPECT_FALSE(Pause().CountingDown());
    EXPECT_FALSE(Pause().Paused());
    EXPECT_FALSE(Shown("/UI/Pause/Countdown"));
    EXPECT_TRUE(Shown("/UI/Overlay/Pause"));
    EXPECT_EQ(platform::Time::timeScale(), 1.f);
}

// ---- the end panel ------------------------------------------------------------------------------

// NEW BEST! only for a run above the best the run began with: a tie is no new best.
TEST_F(RunPanelsTest, OnlyARunAboveTheBestSaysNewBest) {
    struct Case {
        int best, score;
        bool newBest;
    };
    const Case cases[] = {{5, 5, false}, {5, 4, false}, {5, 6, true}, {0, 0, false}, {0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("best " + std::to_string(c.best) + ", score " + std::to_string(c.score));
        Account().SetBestScore(c.best);
        RunScoring(c.score);
        EXPECT_EQ(End().ShowsNewBest(), c.newBest);
        EXPECT_EQ(Shown("/UI/EndMenu/Elements/NewBest"), c.newBest);
        EXPECT_EQ(At<platform::UIText>("/UI/EndMenu/Elements/NewBest").text(), "NEW BEST!");
        EXPECT_EQ(Account().BestScore(), std::max(c.best, c.score));
        Controller().MainMenu();
        StepFrames(1);
    }
}

// A run that brings a locked skin within reach says so on its panel and tells the selector, whose
// arrows wear a badge on the main menu until the player has browsed to that skin.
TEST_F(RunPanelsTest, ASkinBroughtWithinReachIsToldAndBadgedUntilSeen) {
    const PlenkLibrary::SawSkinItem* cheapest = nullptr;
    for (const PlenkLibrary::SawSkinItem& s : PlayerItems::SawSkins())
        if (s.currency == PlenkLibrary::Currency::Score && s.cost > 0 && (!cheapest || s.cost < cheapest->cost)) cheapest = &s;
    ASSERT_NE(cheapest, nullptr);
    const int cost = static_cast<int>(cheapest->cost);
    const char* badges[] = {"/UI/MainMenu/SkinSelect/Previous/Badge", "/UI/MainMenu/SkinSelect/Next/Badge"};

    // Short of the cost: nothing to tell.
    Account().SetBestScore(0);
    RunScoring(cost - 1);
    EXPECT_FALSE(End().ShowsUnlockNote());
    EXPECT_FALSE(Selector().HasNews());
    Controller().MainMenu();
    StepFrames(1);
    for (const char* b : badges) EXPECT_FALSE(Shown(b)) << b;

    RunScoring(cost);
    EXPECT_TRUE(End().ShowsUnlockNote());
    EXPECT_TRUE(Shown("/UI/EndMenu/Elements/UnlockNote"));
    EXPECT_TRUE(Selector().HasNews());
    Controller().MainMenu();
    StepFrames(1);
    for (const char* b : badges) EXPECT_TRUE(Shown(b)) << b;

    // Already within reach when the next run began: no news again.
    RunScoring(cost + 1);
    EXPECT_FALSE(End().ShowsUnlockNote());
    Controller().MainMenu();
    StepFrames(1);
    for (const char* b : badges) EXPECT_TRUE(Shown(b)) << "the badge waits for the skin to be seen: " << b;

    int presses = 0;
    while (Selector().HasNews() && presses < 12) {
        for (const char* b : badges) EXPECT_TRUE(Shown(b)) << b;
        Selector().Next();
        ++presses;
    }
    EXPECT_FALSE(Selector().HasNews());
    for (const char* b : badges) EXPECT_FALSE(Shown(b)) << b;
}

// ---- the main menu and the weight of a death ----------------------------------------------------

TEST_F(RunPanelsTest, TheMainMenuTellsTheGamesPlayedAndTheNearMissRecord) {
    EXPECT_EQ(At<platform::UIText>("/UI/MainMenu/Stats").text(), "GAMES 0   NEAR-MISS RECORD 0");
    RunScoring(3);
    Account().SetConsecutiveNearMisses(4);
    Controller().MainMenu();
    StepFrames(1);
    EXPECT_EQ(At<platform::UIText>("/UI/MainMenu/Stats").text(), "GAMES 1   NEAR-MISS RECORD 4");
    Begin();
    Controller().MainMenu(); // an abandoned run is a game too
    StepFrames(1);
    EXPECT_EQ(At<platform::UIText>("/UI/MainMenu/Stats").text(), "GAMES 2   NEAR-MISS RECORD 4");
}

TEST_F(RunPanelsTest, ADeathShakesAndFlashesTheScreenAndPutsTheCameraBack) {
    const glm::vec3 rest = platform::Camera::Main().position();
    Begin();
    Saw* saw = Controller().saw.tryGet();
    ASSERT_NE(saw, nullptr);
    saw->Kill();
    StepFrames(2);
    gfx::GUIImpact* impact = gfx::GUIImpact::Instance();
    ASSERT_NE(impact, nullptr);
    EXPECT_TRUE(impact->Striking());
    EXPECT_NE(platform::Camera::Main().position(), rest) << "the camera shakes";
    EXPECT_TRUE(Shown("/UI/Impact/Flash"));
    StepSeconds(0.45);
    EXPECT_FALSE(impact->Striking());
    EXPECT_EQ(platform::Camera::Main().position(), rest);
    EXPECT_FALSE(Shown("/UI/Impact/Flash"));
}

} // namespace
