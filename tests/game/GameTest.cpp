// The stage machine, the delayed stage change and the Game that builds the play field.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameTypes.h"
#include "game/MouseController.h"
#include "gameplay/GameBoundaries2D.h"
#include "gameplay/GameScreenArea2D.h"
#include "library/Extensions/BehaviourExt.h"
#include "library/Extensions/RoutineExt.h"
#include "library/RoutineHost.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/store/PreferenceStore.h"
#include "platform/window/Screen.h"
#include "support/AllocationCounter.h"
#include "support/EngineFixture.h"

namespace {

using Handler = Game::StageHandler;

// A stage handler that records what it saw: its argument and Game::Stage() during the call.
class Follower : public platform::Behaviour {
    // The macro supplies the declaration of DescribeType, which is defined just below the class
    // and names Behaviour as the base type.
    ZINTOR_REFLECT(Follower)
public:
    // Keeping the argument beside the stage read during the call shows whether handlers run before
    // or after the new stage is stored. The defaulted comparison lets a test check a whole log,
    // order included, with one EXPECT_EQ.
    struct Seen {
        char who;
        GameStage argument;
        GameStage stageDuring;
        bool operator==(const Seen&) const = default;
    };
    char who = '?';
    // Points at the fixture's log and isn't owned. OnStage uses it without a null check, so it
    // must be set before the handler can be called; Follow() does so.
    std::vector<Seen>* log = nullptr;
    // Runs after the call has been logged, so a follower whose extra throws, edits the handler
    // list or changes the stage again still leaves its own entry first.
    std::function<void(GameStage)> extra;
    void OnStage(GameStage s) {
        log->push_back({who, s, Game::Stage()});
        if (extra) extra(s);
    }
    // A second bindable method that logs nothing. It gives tests a handler that differs from
    // OnStage on the same object.
    void Another(GameStage) {}
};
void Follower::DescribeType(platform::TypeBuilder<Follower>& t) { t.Base<platform::Behaviour>(); }

class GameTest : public testing_support::EngineTest {
protected:
    // A frame of 0.02 s matches the physics step, so each frame runs one step.
    GameTest() : EngineTest(0.02) {}
    void SetUp() override {
        // Set before the engine starts. At 600 x 1000 the screen area checked below comes out as 6
        // x 10 world units, 100 pixels to the unit.
        platform::Screen::SetSize(600, 1000);
        EngineTest::SetUp();
    }
    // Handlers are appended, so the order of Follow() calls is the order in which followers are
    // told. The handler is bound to the component's address.
    Follower& Follow(char who) {
        auto& f = scene().CreateObject(std::string("Follower ") + who).AddComponent<Follower>();
        f.who = who;
        f.log = &log;
        Game::StageEvents().push_back(Handler::Bind<&Follower::OnStage>(&f));
        return f;
    }
    // A component to host routines on.
    platform::Behaviour& Host() {
        // Made on first use and then reused, so routines started through Host() in one test share
        // a component. This Follower is never subscribed, so its null log does no harm.
        if (!host) host = &scene().CreateObject("Host").AddComponent<Follower>();
        return *host;
    }
    // Counts entries from all followers together. It equals the number of announcements only when
    // a single follower is subscribed, as in the tests that use it.
    int TimesTold(GameStage s) const {
        int n = 0;
        for (const auto& e : log) n += e.argument == s ? 1 : 0;
        return n;
    }

    std::vector<Follower::Seen> log;
    // Cached by Host(). It must be set back to null whenever the scene is rebuilt within a test,
    // or Host() would return a component of the old scene.
    platform::Behaviour* host = nullptr;
};

TEST_F(GameTest, FirstAccessBuildsGameWithThePlayFieldAndAPointerTracker) {
    // Checked before anything touches Game, because the Instance() call on the next line is what
    // creates the object.
    EXPECT_EQ(scene().Find("/Game"), nullptr);
    Game* game = Game::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(&game->gameObject(), scene().Find("/Game"));
    EXPECT_EQ(Game::Instance(), game) << "later accesses return the same Game";
    EXPECT_NE(game->gameObject().GetComponent<MouseController>(), nullptr);
    EXPECT_EQ(Game::MouseController().get(), game->gameObject().GetComponent<MouseController>());

    const char* names[] = {"Screen Area", "Borders", "Boundaries"};
    for (const char* n : names) EXPECT_NE(scene().Find(std::string("/") + n), nullptr) << n;
    // Built in this order, right after the Game.
    const auto roots = scene().Roots();
    // An ASSERT, since the lines below index the first four roots and would read past the end of a
    // shorter list.
    ASSERT_GE(roots.size(), 4u);
    EXPECT_EQ(roots[0]->name(), "Game");
    EXPECT_EQ(roots[1]->name(), "Screen Area");
    EXPECT_EQ(roots[2]->name(), "Borders");
    EXPECT_EQ(roots[3]->name(), "Boundaries");

    EXPECT_EQ(Game::ScreenArea2D()->Collider->size(), glm::vec2(6.f, 10.f));
    EXPECT_EQ(Game::Borders2D()->BoundaryDistance(), 0.f);
    EXPECT_EQ(Game::Borders2D()->Colliders[0]->size(), glm::vec2(26.f, 10.f));
    EXPECT_EQ(Game::Boundaries2D()->BoundaryDistance(), 10.f);
    EXPECT_EQ(Game::Boundaries2D()->Colliders[0]->offset(), glm::vec2(0.f, 20.f));
    EXPECT_EQ(&platform::Scene::Active(), &scene());
}

TEST_F(GameTest, SecondGameIsDroppedButTheFirstStays) {
    Game* first = Game::Instance();
    auto& other = scene().CreateObject("Other");
    // The returned reference is ignored on purpose: the component doesn't survive, so the test
    // asks the object for it again instead.
    other.AddComponent<Game>();
    EXPECT_EQ(Game::Instance(), first);
    EXPECT_EQ(other.GetComponent<Game>(), nullptr) << "the duplicate component is destroyed";
}

TEST_F(GameTest, HandlersAreToldInOrderWhileTheOldStageStillHolds) {
    Follow('A');
    Follow('B');
    Follow('C');
    Game::ChangeStage(GameStage::InGame);
    using S = GameStage;
    const std::vector<Follower::Seen> expected = {
        {'A', S::InGame, S::MainMenu}, {'B', S::InGame, S::MainMenu}, {'C', S::InGame, S::MainMenu}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Game::Stage(), GameStage::InGame);

    log.clear();
    // Changing to the current stage isn't a no-op. Each of the three followers gets a second call,
    // so handlers must cope with hearing the same stage twice in a row.
    Game::ChangeStage(GameStage::InGame);
    EXPECT_EQ(log.size(), 3u) << "the same stage is announced again";
}

// Announcing walks a copy of the handlers; copying a bound method or a free callable with a large
// capture allocates nothing, so a stage change in play does not.
TEST_F(GameTest, AnnouncingAStageChangeAllocatesNothing) {
    Follow('A');
    Follow('B');
    int told = 0;
    const std::string longCapture(64, 'x');
    // The 64-character string is too long for the usual in-place string storage, so copying the
    // callable itself would normally allocate. Checking the length inside the call also shows that
    // the capture arrives intact.
    Game::StageEvents().push_back(Handler::From([&told, longCapture](GameStage) { told += longCapture.size() == 64u; }));
    // Room for the followers' own entries, so that their push_back doesn't count as an allocation.
    // The clear() below keeps this capacity.
    log.reserve(16);
    Game::ChangeStage(GameStage::InGame); // the walk takes its room once
    log.clear();
    testing_support::g_allocations = 0;
    testing_support::g_counting = true;
    Game::ChangeStage(GameStage::LevelEnd);
    // Counting stops before the expectations, which may allocate themselves.
    testing_support::g_counting = false;
    EXPECT_EQ(testing_support::g_allocations, 0);
    EXPECT_EQ(log.size(), 2u);
    // Unlike the log, this counter isn't reset after the first change, so it covers both: 1 + 1 =
    // 2.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(Game::Stage(), GameStage::LevelEnd);
}

TEST_F(GameTest, EmptyListJustStoresTheStage) {
    Game::ChangeStage(GameStage::LevelEnd);
    EXPECT_EQ(Game::Stage(), GameStage::LevelEnd);
}

TEST_F(GameTest, ChangingTheHandlersDuringAnAnnouncementFailsAndKeepsTheStage) {
    struct Case {
        const char* what;
        bool remove;
    };
    for (const Case& c : {Case{"subscribes", false}, Case{"unsubscribes", true}}) {
        // Followers from the previous pass are still in the scene, so their subscriptions have to
        // go or they would be told as well and upset the count of one.
        Game::StageEvents().clear();
        log.clear();
        auto& a = Follow('A');
        Follow('B');
        a.extra = [&a, remove = c.remove](GameStage) {
            // Removal works by equality: a handler bound afresh to the same method and object
            // matches the one that Follow() added.
            if (remove) PlenkLibrary::RemoveFirst(Game::StageEvents(), Handler::Bind<&Follower::OnStage>(&a));
            else Game::StageEvents().push_back(Handler::Bind<&Follower::Another>(&a));
        };
        EXPECT_THROW(Game::ChangeStage(GameStage::InGame), std::logic_error) << c.what;
        // Both passes fail to change the stage, so the second also starts from MainMenu.
        EXPECT_EQ(Game::Stage(), GameStage::MainMenu) << c.what;
        EXPECT_EQ(log.size(), 1u) << c.what << ": B is not told";
    }
    // The last handler changing the list fails the change too.
    Game::StageEvents().clear();
    // With one handler there is no next one to call, so the list has to be checked after the final
    // call too, not just before moving on.
    auto& last = Follow('Z');
    last.extra = [&last](GameStage) { Game::StageEvents().push_back(Handler::Bind<&Follower::Another>(&last)); };
    EXPECT_THROW(Game::ChangeStage(GameStage::LevelEnd), std::logic_error);
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
}

TEST_F(GameTest, ThrowingHandlerAbortsTheChange) {
    auto& a = Follow('A');
    Follow('B');
    a.extra = [](GameStage) { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(Game::ChangeStage(GameStage::InGame), std::runtime_error);
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
    // A was logged before it threw, and B was never reached.
    EXPECT_EQ(log.size(), 1u);
    a.extra = nullptr;
    Game::ChangeStage(GameStage::InGame); // and the machine still works
    EXPECT_EQ(Game::Stage(), GameStage::InGame);
}

TEST_F(GameTest, HandlerMayChangeTheStageAgain) {
    auto& a = Follow('A');
    Follow('B');
    a.extra = [](GameStage s) {
        // The condition ends the recursion: the inner change calls A again with LevelEnd, which
        // starts nothing further.
        if (s == GameStage::InGame) Game::ChangeStage(GameStage::LevelEnd);
    };
    Game::ChangeStage(GameStage::InGame);
    using S = GameStage;
    // A hears InGame and starts the inner change, which tells A and B about LevelEnd while
    // MainMenu still holds, then stores LevelEnd. The outer walk resumes with B, who hears InGame
    // but now reads LevelEnd as the current stage.
    const std::vector<Follower::Seen> expected = {{'A', S::InGame, S::MainMenu},
                                                  {'A', S::LevelEnd, S::MainMenu},
                                                  {'B', S::LevelEnd, S::MainMenu},
                                                  {'B', S::InGame, S::LevelEnd}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Game::Stage(), GameStage::InGame) << "the outer change stores its stage last";
}

TEST_F(GameTest, DelayedChangeFiresAfterItsDelay) {
    Follow('A');
    StepPhysics(3);
    Host().StartRoutine(Game::ChangeStageDelayed(GameStage::LevelEnd, 0.5f));
    // 24 frames of 0.02 s, just short of the 0.5 s delay. The two frames after the check bring the
    // total to 0.52 s.
    StepSeconds(0.48);
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
    StepSeconds(0.04);
    EXPECT_EQ(Game::Stage(), GameStage::LevelEnd);
    EXPECT_EQ(TimesTold(GameStage::LevelEnd), 1);
}

TEST_F(GameTest, ZeroDelayWaitsForTheNextFrame) {
    StepPhysics(1);
    Host().StartRoutine(Game::ChangeStageDelayed(GameStage::InGame, 0.f));
    // Even with no delay, starting the routine doesn't change the stage within the call.
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
    StepFrames(1);
    EXPECT_EQ(Game::Stage(), GameStage::InGame);
}

TEST_F(GameTest, ImmediateChangeCancelsAPendingDelayedOne) {
    Follow('A');
    StepPhysics(5);
    Host().StartRoutine(Game::ChangeStageDelayed(GameStage::LevelEnd, 0.5f));
    StepSeconds(0.2);
    // MainMenu is already the current stage, yet the call still cancels the pending change. The
    // full second that follows runs well past the remaining 0.3 s.
    Game::ChangeStage(GameStage::MainMenu);
    StepSeconds(1.0);
    EXPECT_EQ(TimesTold(GameStage::LevelEnd), 0);
    EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
}

TEST_F(GameTest, OnlyTheLastDelayedChangeFires) {
    Follow('A');
    StepPhysics(2);
    Host().StartRoutine(Game::ChangeStageDelayed(GameStage::LevelEnd, 0.3f));
    // The step between the two starts gives them different tokens, so the second replaces the
    // first. Without it they would share one, as the next test shows.
    StepPhysics(1);
    Host().StartRoutine(Game::ChangeStageDelayed(GameStage::InGame, 0.5f));
    StepSeconds(1.0);
    EXPECT_EQ(TimesTold(GameStage::LevelEnd), 0);
    EXPECT_EQ(TimesTold(GameStage::InGame), 1);
    EXPECT_EQ(Game::Stage(), GameStage::InGame);
}

TEST_F(GameTest, DelayedChangesStartedInOneStepShareATokenUntilTheFirstFires) {
    Follow('A');
    StepPhysics(2);
    Host().StartRoutine(Game::ChangeStageDelayed(GameStage::LevelEnd, 0.2f));
    Host().StartRoutine(Game::ChangeStageDelayed(GameStage::InGame, 0.4f));
    // Falls between the two delays: the change due at 0.2 s has fired and the one due at 0.4 s
    // hasn't. The next wait ends at 0.8 s, when the second would long have fired.
    StepSeconds(0.3);
    EXPECT_EQ(TimesTold(GameStage::LevelEnd), 1) << "the later start did not cancel the earlier one";
    StepSeconds(0.5);
    EXPECT_EQ(TimesTold(GameStage::InGame), 0) << "the first one's stage change cancelled the second";
    EXPECT_EQ(Game::Stage(), GameStage::LevelEnd);
}

TEST_F(GameTest, CancelledDelayedChangeStaysCancelledWhenItsTokenComesBack) {
    Follow('A');
    // Before any physics step the token is 0, the value that also means "none".
    Host().StartRoutine(Game::ChangeStageDelayed(GameStage::LevelEnd, 0.1f));
    Game::ChangeStage(GameStage::MainMenu);
    StepSeconds(0.5);
    EXPECT_EQ(TimesTold(GameStage::LevelEnd), 0);

    // A change cancelled within a step is not revived by another one started in the same step.
    StepPhysics(1);
    Host().StartRoutine(Game::ChangeStageDelayed(GameStage::LevelEnd, 0.1f));
    Game::ChangeStage(GameStage::MainMenu);
    // Started in the same step, this takes the same token as the cancelled change. At 0.1 s the
    // cancelled one would find its number current again, so comparing numbers alone can't keep it
    // cancelled.
    Host().StartRoutine(Game::ChangeStageDelayed(GameStage::InGame, 0.3f));
    StepSeconds(0.5);
    EXPECT_EQ(TimesTold(GameStage::LevelEnd), 0);
    EXPECT_EQ(TimesTold(GameStage::InGame), 1);
}

TEST_F(GameTest, DelayedChangeDiesWithItsHost) {
    Follow('A');
    StepPhysics(1);
    auto& h = Host();
    h.StartRoutine(Game::ChangeStageDelayed(GameStage::LevelEnd, 0.2f));
    // The routine belongs to the component that started it, not to Game, so switching that object
    // off ends the wait.
    h.gameObject().SetActive(false);
    StepSeconds(0.5);
    EXPECT_EQ(TimesTold(GameStage::LevelEnd), 0);
}

// However the host goes (deactivated, its component destroyed, its object destroyed) before the
// delay is over, the delayed change never happens.
TEST_F(GameTest, DelayedChangeDiesWithItsHostHoweverItGoes) {
    enum class Gone { Deactivated, ComponentDestroyed, ObjectDestroyed };
    for (Gone gone : {Gone::Deactivated, Gone::ComponentDestroyed, Gone::ObjectDestroyed}) {
        SCOPED_TRACE(static_cast<int>(gone));
        // Each way of going needs a fresh engine and scene, so the fixture is restarted by hand.
        // The framework's own TearDown then closes the last pass.
        TearDown();
        SetUp();
        log.clear();
        // Fixture members outlive the restart, and this pointer still refers to the scene just
        // torn down.
        host = nullptr;
        Follow('A');
        StepPhysics(1);
        auto& h = Host();
        h.StartRoutine(Game::ChangeStageDelayed(GameStage::LevelEnd, 0.2f));
        // Half of the 0.2 s delay, so the host goes while the routine is already waiting.
        StepSeconds(0.1);
        switch (gone) {
        case Gone::Deactivated: h.gameObject().SetActive(false); break;
        case Gone::ComponentDestroyed: scene().Destroy(h); break;
        case Gone::ObjectDestroyed: scene().Destroy(h.gameObject()); break;
        }
        StepSeconds(0.5);
        EXPECT_EQ(TimesTold(GameStage::LevelEnd), 0);
        EXPECT_EQ(Game::Stage(), GameStage::MainMenu);
    }
}

TEST_F(GameTest, DebugLogSwitchesTheWholeLog) {
    platform::ObjectTemplate t;
    t.root.name = "Game";
    // Set on the template, so the cloned Game gets the value from its data and not from a later
    // assignment.
    t.root.Add<Game>().Set("DebugLog", false);
    scene().Clone(t);
    EXPECT_FALSE(platform::Log::Enabled());
    // A Game that comes from a template builds the play field just as one made by Instance() does.
    EXPECT_NE(scene().Find("/Screen Area"), nullptr);
}

TEST_F(GameTest, ResetPlayerPrefsErasesEveryKey) {
    auto store = platform::PreferenceStore::InMemory();
    platform::PreferenceStore::SetCurrent(store.get());
    store->SetInt("BestScore", 12);
    store->SetString("Name", "x");
    Game::Instance()->ResetPlayerPrefs();
    EXPECT_FALSE(store->HasKey("BestScore"));
    EXPECT_FALSE(store->HasKey("Name"));
    // The store was registered by raw pointer and dies at the end of this test, so it must be
    // unregistered first.
    platform::PreferenceStore::SetCurrent(nullptr);
}

TEST_F(GameTest, ChainedRoutinesRunOnTheGameAndOutliveTheirStarter) {
    // This local hides the fixture's member of the same name; Host() below still uses the member.
    platform::Behaviour& host = PlenkLibrary::RoutineHost::Get();
    EXPECT_EQ(&host, Game::Instance());
    EXPECT_EQ(host.gameObject().name(), "Game");

    // As a dying object does: start a chain on Game, then destroy yourself in the same call.
    using PlenkLibrary::Extensions::BehaviourExt;
    using PlenkLibrary::Extensions::RoutineExt;
    // Frame numbers are recorded, not just a count, so that the gap between the two actions can be
    // checked.
    std::vector<std::uint64_t> ranAt;
    auto& dying = Host();
    BehaviourExt::ChainRoutines(*Game::Instance(), RoutineExt::Do([&] { ranAt.push_back(platform::Time::frameCount()); }),
                                RoutineExt::Do([&] { ranAt.push_back(platform::Time::frameCount()); }));
    // The chain was started from here but runs on Game, so both actions must still happen once
    // this object is gone.
    scene().Destroy(dying.gameObject());
    StepFrames(3);
    ASSERT_EQ(ranAt.size(), 2u);
    EXPECT_EQ(ranAt[1], ranAt[0] + 1) << "the second action runs one frame after the first";
    EXPECT_EQ(scene().Find("/RoutineHost"), nullptr) << "the library's own host was never needed";
}

TEST_F(GameTest, GameIsKnownByNameAndRequiresItsTracker) {
    // Types can be looked up by name only once registered, so this comes before the first Find.
    RegisterGameTypes();
    const platform::TypeInfo* t = platform::TypeRegistry::Get().Find("Game");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->requiredComponents.size(), 1u);
    EXPECT_EQ(t->requiredComponents[0], &platform::TypeOf<MouseController>());
    EXPECT_TRUE(t->FindMember("DebugLog")->serialized);
    EXPECT_NE(t->FindMethod("ResetPlayerPrefs", 0), nullptr);
    const platform::TypeInfo* stage = platform::TypeRegistry::Get().Find("GameStage");
    ASSERT_NE(stage, nullptr);
    // Pins the number behind the name, so reordering the stages in a way that moves LevelEnd fails
    // here.
    EXPECT_EQ(stage->FindEnum("LevelEnd")->value, 2);
}

} // namespace
