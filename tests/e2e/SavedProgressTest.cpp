// What a player has done survives a restart: a second start of the game on the same data folder
// (a fresh engine and scene, or after the real program) shows the best score, the games played and
// the near-miss record; a skin unlocked once its cost is reached stays unlocked and selected; the
// sound stays muted.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include "audio/AudioManager.h"
#include "e2e/GameSession.h"
#include "e2e/ProgramProcess.h"
#include "library/Audio/AudioGroup.h"
#include "platform/input/Vibration.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UIToggle.h"
#include "player/PlayerItems.h"
#include "player/SawSkinItem.h"
#include "support/TempDir.h"

namespace {

using e2e::GameSession;

class SavedProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
    }

    // A start of the game on the test's data folder, with the bot playing or standing by.
    std::unique_ptr<GameSession> Start(bool autoplay = false, bool botPlays = true) {
        auto g = std::make_unique<GameSession>(dir.path(), GameSession::Options{.seed = 3, .autoplay = autoplay});
        if (autoplay) g->botSwitch()->on = botPlays;
        g->Frames(2);
        return g;
    }
    // The bot plays short runs until `done` holds between two runs; then the test has the fingers.
    static void BotPlaysUntil(GameSession& g, const std::function<bool()>& done) {
        g.bot()->SetRunLength(30.f);
        ASSERT_TRUE(g.Until([&] { return Game::Stage() != GameStage::InGame && done(); }, 20 * 3600));
        g.StopBot();
        if (Game::Stage() == GameStage::LevelEnd) g.PressButton("MainMenu", "/UI/EndMenu");
        ASSERT_EQ(Game::Stage(), GameStage::MainMenu);
    }
    static const PlenkLibrary::SawSkinItem& Skin(int index) {
        return PlenkLibrary::Player::PlayerItems::SawSkins().at(static_cast<std::size_t>(index));
    }
    const platform::Sprite* SelectorPicture(GameSession& g) {
        return g.Object("/UI/MainMenu/SkinSelect/Picture").GetComponent<platform::SpriteRenderer>()->sprite();
    }

    TempDir dir;
};

TEST_F(SavedProgressTest, ASecondStartShowsTheBestScoreGamesPlayedAndNearMissRecord) {
    int best = 0, games = 0, record = 0;
    {
        auto g = Start(true);
        BotPlaysUntil(*g, [] { return GameSession::Account().GamesPlayed() >= 3; });
        best = GameSession::Account().BestScore();
        games = GameSession::Account().GamesPlayed();
        record = GameSession::Account().ConsecutiveNearMisses();
        EXPECT_EQ(g->store().GetInt("BestScore", -1), best);
        EXPECT_EQ(g->Text("/UI/MainMenu/Best/Value"), std::to_string(best));
    }
    ASSERT_GT(best, 0);
    ASSERT_GT(record, 0) << "the bot grazed steel at least once";
    auto g = Start();
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
    EXPECT_EQ(g->Text("/UI/MainMenu/Best/Value"), std::to_string(best));
    EXPECT_EQ(GameSession::Account().BestScore(), best);
    EXPECT_EQ(GameSession::Account().GamesPlayed(), games);
    EXPECT_EQ(GameSession::Account().ConsecutiveNearMisses(), record);
    // The next run counts on from there.
    g->PressButton("Begin", "/UI/MainMenu");
    g->PressButton("MainMenu", "/UI/Overlay");
    EXPECT_EQ(GameSession::Account().GamesPlayed(), games + 1);
    EXPECT_EQ(g->store().GetInt("GamesPlayed", -1), games + 1);
}

TEST_F(SavedProgressTest, WhatTheRealProgramSavedShowsAtTheNextStart) {
    // Two and a half minutes of the program's own bot: its first run ends after two minutes.
    ASSERT_EQ(e2e::RunProgram({"--headless", "--autoplay", "--frames", "9000", "--seed", "2", "--data-dir", dir.path().string(),
                               "--audio", "none"},
                              dir / "log.txt"),
              0)
        << e2e::ReadLog(dir / "log.txt");
    const e2e::SavedEntries saved = e2e::ReadSavedEntries(dir.path());
    int best = -1, games = -1, record = -1;
    for (const auto& [key, kind, value] : saved) {
        if (key == "BestScore") best = std::stoi(value);
        if (key == "GamesPlayed") games = std::stoi(value);
        if (key == "ConsecutiveNearMisses") record = std::stoi(value);
    }
    ASSERT_GT(best, 0);
    ASSERT_GE(games, 1);
    auto g = Start();
    EXPECT_EQ(g->Text("/UI/MainMenu/Best/Value"), std::to_string(best));
    EXPECT_EQ(GameSession::Account().GamesPlayed(), games);
    EXPECT_EQ(GameSession::Account().ConsecutiveNearMisses(), record);
}

// The badge of a skin a run brought within reach is still on the arrows after a restart, and
// goes for good once the player has browsed to the skin.
TEST_F(SavedProgressTest, TheBadgeOfASkinWithinReachOutlastsARestartUntilTheSkinIsSeen) {
    const auto badges = [](GameSession& g) {
        return g.Shown("/UI/MainMenu/SkinSelect/Previous/Badge") + g.Shown("/UI/MainMenu/SkinSelect/Next/Badge");
    };
    {
        auto g = Start(true);
        BotPlaysUntil(*g, [&] { return badges(*g) > 0; });
        EXPECT_EQ(badges(*g), 2);
    } // closed before browsing to it
    {
        auto g = Start();
        ASSERT_EQ(Game::Stage(), GameStage::MainMenu);
        EXPECT_EQ(badges(*g), 2) << "the badge survives the restart";
        int presses = 0;
        while (badges(*g) > 0 && presses < 12) {
            g->PressButton("Next", "/UI/MainMenu/SkinSelect");
            ++presses;
        }
        EXPECT_EQ(badges(*g), 0) << "browsing to the skin takes the badge away";
        EXPECT_LT(presses, 12);
    }
    auto g = Start();
    EXPECT_EQ(badges(*g), 0) << "and it stays away";
    EXPECT_EQ(g->store().GetInt("NewSkinsWithinReach", -1), 0);
}

TEST_F(SavedProgressTest, ASkinWhoseCostIsReachedCanBeUnlockedAndStaysSelected) {
    const platform::Sprite* jagged = nullptr;
    {
        auto g = Start(true, false);
        const PlenkLibrary::SawSkinItem& skin = Skin(1);
        jagged = skin.sprite;
        ASSERT_GT(skin.cost, 0.0);
        ASSERT_EQ(skin.currency, PlenkLibrary::Currency::Score);
        // Before the cost is reached the selector shows the skin locked, and its unlock button
        // cannot be pressed.
        g->PressButton("Next", "/UI/MainMenu/SkinSelect");
        EXPECT_EQ(SelectorPicture(*g), jagged);
        EXPECT_TRUE(g->Shown("/UI/MainMenu/SkinSelect/Unlock"));
        EXPECT_EQ(g->Button("PurchaseCurrent", "/UI/MainMenu/SkinSelect"), nullptr);
        EXPECT_EQ(GameSession::Account().SelectedSkin().id, Skin(0).id);
        g->PressButton("Previous", "/UI/MainMenu/SkinSelect");

        g->botSwitch()->on = true;
        BotPlaysUntil(*g, [&] { return GameSession::Account().BestScore() >= skin.cost; });
        g->PressButton("Next", "/UI/MainMenu/SkinSelect");
        EXPECT_EQ(SelectorPicture(*g), jagged);
        EXPECT_EQ(g->Text("/UI/MainMenu/SkinSelect/Unlock/Label"), skin.GetPurchaseTip());
        g->PressButton("PurchaseCurrent", "/UI/MainMenu/SkinSelect");
        EXPECT_TRUE(GameSession::Account().ItemIsUnlocked(skin));
        EXPECT_EQ(GameSession::Account().SelectedSkin().id, skin.id);
        EXPECT_FALSE(g->Shown("/UI/MainMenu/SkinSelect/Unlock"));
        EXPECT_EQ(g->store().GetInt("SawSkins" + std::to_string(skin.id), 0), 1) << "the unlock is saved at once";
        // The selection is saved with the account at the end of the next run.
        g->PressButton("Begin", "/UI/MainMenu");
        EXPECT_EQ(GameSession::CurrentSaw()->SpriteObject->GetComponent<platform::SpriteRenderer>()->sprite(), jagged);
        g->PressButton("MainMenu", "/UI/Overlay");
        EXPECT_EQ(g->store().GetInt("SelectedSkin", -1), skin.id);
    }
    auto g = Start();
    const PlenkLibrary::SawSkinItem& skin = Skin(1);
    jagged = skin.sprite;
    EXPECT_TRUE(GameSession::Account().ItemIsUnlocked(skin));
    EXPECT_EQ(GameSession::Account().SelectedSkin().id, skin.id);
    EXPECT_EQ(SelectorPicture(*g), jagged);
    EXPECT_EQ(g->store().GetInt("SawSkins" + std::to_string(skin.id), 0), 1);
    // A run is played with it.
    g->PressButton("Begin", "/UI/MainMenu");
    Saw* saw = GameSession::CurrentSaw();
    ASSERT_NE(saw, nullptr);
    EXPECT_EQ(saw->SpriteObject->GetComponent<platform::SpriteRenderer>()->sprite(), jagged);
}

TEST_F(SavedProgressTest, MutedSoundStaysMuted) {
    {
        auto g = Start();
        EXPECT_FALSE(AudioManager::Instance()->Master().Muted());
        g->PressButton("ToggleSettings", "/UI/Overlay");
        ASSERT_TRUE(g->Shown("/UI/Settings/Panel"));
        auto& toggle = *g->Object("/UI/Settings/Panel/Sound/Toggle").GetComponent<platform::UIToggle>();
        EXPECT_FALSE(toggle.isOn());
        g->Press(toggle);
        EXPECT_TRUE(toggle.isOn());
        EXPECT_TRUE(AudioManager::Instance()->Master().Muted());
        g->PressButton("ToggleSettings", "/UI/Settings");
        EXPECT_FALSE(g->Shown("/UI/Settings/Panel"));
    }
    auto g = Start();
    EXPECT_TRUE(AudioManager::Instance()->Master().Muted());
    EXPECT_TRUE(g->Object("/UI/Settings/Panel/Sound/Toggle").GetComponent<platform::UIToggle>()->isOn());
    // And unmuting is kept too.
    g->PressButton("ToggleSettings", "/UI/Overlay");
    g->Press(*g->Object("/UI/Settings/Panel/Sound/Toggle").GetComponent<platform::UIToggle>());
    EXPECT_FALSE(AudioManager::Instance()->Master().Muted());
    g.reset();
    g = Start();
    EXPECT_FALSE(AudioManager::Instance()->Master().Muted());
}

// The vibration switch shows only where the device can vibrate; switched off, it stays off.
TEST_F(SavedProgressTest, TheVibrationSwitchShowsWhereTheDeviceVibratesAndStaysOff) {
    const char* row = "/UI/Settings/Panel/Vibration";
    {
        auto g = Start();
        g->PressButton("ToggleSettings", "/UI/Overlay");
        ASSERT_TRUE(g->Shown("/UI/Settings/Panel"));
        EXPECT_FALSE(g->Shown(row)) << "a desktop has no vibration";
    }
    int buzzes = 0;
    platform::Vibration::UseDevice([&](std::span<const int>) { ++buzzes; });
    struct Restore {
        ~Restore() { platform::Vibration::UseDevice({}); }
    } restore;
    {
        auto g = Start();
        g->PressButton("ToggleSettings", "/UI/Overlay");
        ASSERT_TRUE(g->Shown(row));
        auto& toggle = *g->Object(std::string(row) + "/Toggle").GetComponent<platform::UIToggle>();
        EXPECT_TRUE(toggle.isOn()) << "vibration is on at first";
        g->Press(toggle);
        EXPECT_FALSE(toggle.isOn());
        EXPECT_FALSE(GameSession::Account().VibrationOn());
        EXPECT_EQ(g->store().GetInt("VibrationOff", 0), 1);
    }
    auto g = Start();
    EXPECT_FALSE(GameSession::Account().VibrationOn());
    g->PressButton("ToggleSettings", "/UI/Overlay");
    EXPECT_FALSE(g->Object(std::string(row) + "/Toggle").GetComponent<platform::UIToggle>()->isOn());
    EXPECT_EQ(buzzes, 0) << "opening the dialog buzzes nothing";
}

} // namespace

TEST_F(SavedProgressTest, QuittingInTheMiddleOfARunKeepsTheBestScoreReached) {
    int best = 0, games = 0;
    {
        auto g = Start(true);
        ASSERT_TRUE(g->Until([] { return Game::Stage() == GameStage::InGame && GameSession::Account().Score() >= 5; }, 60 * 120));
        best = GameSession::Account().BestScore();
        games = GameSession::Account().GamesPlayed();
        EXPECT_GE(best, 5);
    } // the program ends here, in the middle of the run
    auto g = Start();
    EXPECT_EQ(GameSession::Account().BestScore(), best);
    EXPECT_EQ(GameSession::Account().GamesPlayed(), games) << "the unfinished run is not counted";
    EXPECT_EQ(g->Text("/UI/MainMenu/Best/Value"), std::to_string(best));
}
