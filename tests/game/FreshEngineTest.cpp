// A played run leaves nothing behind when its engine ends: a second engine in the same process,
// and the next test's world, start with no stage handlers, accounts, singletons, scene objects,
// input, clocks or screen of the run before.
#include <gtest/gtest.h>

#include <vector>

#include "interface/GUIImpact.h"
#include "library/Audio/AudioSampler.h"
#include "platform/loop/Engine.h"
#include "support/GameWorld.h"

namespace {

using game_world::PlayWorld;
namespace gfx = Assets::Scripts::User::Interface::Graphics;

struct StageLog {
    std::vector<GameStage> seen;
    void OnStage(GameStage s) { seen.push_back(s); }
};

class FreshEngineTest : public PlayWorld {
protected:
    // A run in progress: a handler of the test's own, the account loaded, the controller and
    // every manager in their slots, the pointer held, time slowed, 20 frames played.
    void PlayARun() {
        Game::StageEvents().push_back(Game::StageHandler::Bind<&StageLog::OnStage>(&log));
        Zintor& z = BuildController();
        With<gfx::GUIImpact>("Impact", nullptr);
        StepFrames(1);
        z.Begin();
        input->PressAt({300.f, 500.f});
        platform::Time::SetTimeScale(0.5f);
        StepFrames(20);
        platform::Application::Quit(4);

        ASSERT_EQ(Game::Stage(), GameStage::InGame);
        ASSERT_FALSE(Game::StageEvents().empty());
        ASSERT_EQ(PlenkLibrary::PlayerController::Players().size(), 1u);
        ASSERT_NE(Zintor::Instance(), nullptr);
        ASSERT_NE(gfx::GUI::Instance(), nullptr);
        ASSERT_NE(gfx::GUIImpact::Instance(), nullptr);
        ASSERT_NE(AudioManager::Instance(), nullptr);
        ASSERT_NE(WaftText2D::Instance(), nullptr);
        ASSERT_NE(PlenkLibrary::Player::PlayerItems::Instance(), nullptr);
        ASSERT_NE(PlenkLibrary::Audio::AudioSampler::Output(), nullptr);
        ASSERT_EQ(WaftEntity2D::sortingLayerName(), "Effects");
        ASSERT_TRUE(platform::Input::MouseButton(0));
        ASSERT_EQ(platform::Screen::Width(), 600);
        ASSERT_GT(platform::Time::frameCount(), 20u);
        ASSERT_TRUE(platform::PreferenceStore::HasCurrent());
        ASSERT_TRUE(platform::Application::IsQuitting());
    }

    StageLog log;
};

TEST_F(FreshEngineTest, ASecondEngineStartsWithNothingTheFirstLeft) {
    PlayARun();
    if (HasFatalFailure()) return;
    TearDown(); // the first engine ends

    platform::Engine second;
    EXPECT_EQ(&platform::Scene::Active(), &second.scene());
    EXPECT_EQ(second.scene().objectCount(), 0u);
    EXPECT_TRUE(Game::StageEvents().empty());
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
    EXPECT_TRUE(PlenkLibrary::PlayerController::Players().empty());
    EXPECT_EQ(Zintor::Instance(), nullptr);
    EXPECT_EQ(gfx::GUI::Instance(), nullptr);
    EXPECT_EQ(gfx::GUIImpact::Instance(), nullptr);
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    EXPECT_EQ(WaftText2D::Instance(), nullptr);
    EXPECT_EQ(PlenkLibrary::Player::PlayerItems::Instance(), nullptr);
    EXPECT_EQ(PlenkLibrary::Audio::AudioSampler::Output(), nullptr);
    EXPECT_EQ(WaftEntity2D::sortingLayerName(), "Default");
    EXPECT_FALSE(platform::Input::MouseButton(0));
    EXPECT_TRUE(platform::Input::Touches().empty());
    EXPECT_EQ(platform::Screen::Width(), 720);
    EXPECT_EQ(platform::Screen::Height(), 1280);
    EXPECT_EQ(platform::Time::frameCount(), 0u);
    EXPECT_EQ(platform::Time::timeScale(), 1.f);
    EXPECT_FALSE(platform::PreferenceStore::HasCurrent());
    EXPECT_FALSE(platform::Application::IsQuitting());
    EXPECT_TRUE(platform::Log::Enabled());

    // The game comes up afresh in the new engine, and the old run's handler is never called.
    const std::size_t seenBefore = log.seen.size();
    Game* game = Game::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(&game->scene(), &second.scene());
    Game::ChangeStage(GameStage::InGame);
    EXPECT_EQ(log.seen.size(), seenBefore);
    second.Frame();
    EXPECT_EQ(platform::Time::frameCount(), 1u);
}

// What gtest does between two tests of one program: the fixture's world ends and a new one is
// built, with no restoring in between.
TEST_F(FreshEngineTest, TheNextTestsWorldIsTheSameAsTheFirstTestsWorld) {
    const std::size_t handlers = Game::StageEvents().size();
    const std::size_t objects = scene().objectCount();
    const float firstDraw = PlenkLibrary::Extensions::RandomExt::Next();

    PlayARun();
    if (HasFatalFailure()) return;
    TearDown();
    spawner = nullptr;
    controller = nullptr;
    SetUp();

    EXPECT_EQ(Game::StageEvents().size(), handlers);
    EXPECT_EQ(scene().objectCount(), objects);
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
    EXPECT_EQ(Zintor::Instance(), nullptr);
    EXPECT_EQ(gfx::GUI::Instance(), gui);
    EXPECT_EQ(WaftEntity2D::sortingLayerName(), "Default");
    EXPECT_FALSE(platform::Input::MouseButton(0));
    EXPECT_EQ(platform::Screen::Width(), 600);
    EXPECT_EQ(platform::Time::frameCount(), 0u);
    EXPECT_EQ(platform::Time::timeScale(), 1.f);
    EXPECT_FALSE(platform::Application::IsQuitting());
    EXPECT_EQ(PlenkLibrary::Extensions::RandomExt::Next(), firstDraw);
}

} // namespace
