// The game controller: start-up, beginning, ending and abandoning runs, the two kill zones, the
// back key on the main menu, and taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GameWorld.h"

namespace {

using game_world::PlayWorld;

// Records every stage change it is told about.
struct StageLog {
    // In the order of the announcements, repeats included.
    std::vector<GameStage> seen;
    void OnStage(GameStage s) { seen.push_back(s); }
};

// Adds a stage log to the play world. A test usually calls Started(), which builds the controller,
// runs the frame in which it announces the main menu and empties the log, so that what the log
// holds later was caused by the test itself. Tests of the start-up build the controller
// themselves.
class ZintorTest : public PlayWorld {
protected:
    void SetUp() override {
        PlayWorld::SetUp();
        // Registered before the controller exists, so the announcement at start-up is heard too.
        // The handler points at the fixture's own log.
        Game::StageEvents().push_back(Game::StageHandler::Bind<&StageLog::OnStage>(&log));
    }
    // The controller, started (one frame).
    Zintor& Started(glm::vec3 start = {-2.f, 0.f, 0.f}) {
        BuildController(start);
        StepFrames(1);
        // Drops the main menu announced at start-up; otherwise every expected sequence would have
        // to begin with it.
        log.seen.clear();
        return *controller;
    }
    // Counts one stage wherever it stands in the log, for tests in which the order does not
    // matter.
    int Told(GameStage s) const { return static_cast<int>(std::count(log.seen.begin(), log.seen.end(), s)); }
    // The saw's circles, by role.
    platform::CircleCollider2D& MainCircle(Saw& s) { return *s.GetComponent<platform::CircleCollider2D>(); }

    StageLog log;
};

TEST_F(ZintorTest, StartUpLoadsTheAccountBeforeAnnouncingTheMainMenu) {
    // Stored before the controller is built, so the value is there when the account is loaded.
    store().SetInt("BestScore", 42);
    std::vector<int> bestSeen;
    // Reads the best score at the moment of the announcement. Were the account loaded afterwards,
    // the entry would not be 42, although a look at the account after the frame would show nothing
    // wrong.
    struct Peek {
        std::vector<int>* out;
        void OnStage(GameStage) { out->push_back(Game::Players()[0].BestScore()); }
    } peek{&bestSeen};
    Game::StageEvents().push_back(Game::StageHandler::Bind<&Peek::OnStage>(&peek));
    BuildController();
    // Checked before the first frame: the instance and the sorting layer are in place as soon as
    // the controller is built, while the main menu waits for the frame.
    EXPECT_EQ(Zintor::Instance(), controller);
    EXPECT_EQ(WaftEntity2D::sortingLayerName(), "Effects");
    StepFrames(1);
    ASSERT_EQ(bestSeen.size(), 1u);
    EXPECT_EQ(bestSeen[0], 42);
    EXPECT_EQ(log.seen, std::vector<GameStage>{GameStage::MainMenu});
    // One handler on each ring: the borders watch for the saw, the boundaries farther out clear
    // away what reaches them.
    EXPECT_EQ(Game::Borders2D()->OnEnter.size(), 1u);
    EXPECT_EQ(Game::Boundaries2D()->OnEnter.size(), 1u);
    // The last handler points at the local peek and has to go before it does.
    Game::StageEvents().pop_back();
}

TEST_F(ZintorTest, ASecondControllerIsRefused) {
    Zintor& first = Started();
    // The refusal happens while the component is being added. The caller still gets a reference,
    // but to a component that is no longer alive, and the first controller stays the instance.
    auto& other = scene().CreateObject("Other controller").AddComponent<Zintor>();
    EXPECT_FALSE(other.IsAlive());
    EXPECT_EQ(Zintor::Instance(), &first);
}

TEST_F(ZintorTest, BeginPutsANewSawAtTheStartAndFillsTheScreen) {
    Zintor& z = Started({-2.f, 0.f, 0.f});
    // A leftover score, to show that Begin clears both the account and the number on the screen.
    Account().SetScore(7);
    z.Begin();
    EXPECT_EQ(log.seen, std::vector<GameStage>{GameStage::InGame});
    EXPECT_EQ(Game::Stage(), GameStage::InGame);
    ASSERT_TRUE(z.saw.alive());
    Saw& s = *z.saw;
    EXPECT_TRUE(s.enabled());
    EXPECT_FLOAT_EQ(s.transform().position().x, -2.f);
    EXPECT_FALSE(s.Dead());
    EXPECT_EQ(s.LastSwingTime(), 0.f);
    EXPECT_EQ(Account().Score(), 0);
    EXPECT_EQ(scoreValue->GetComponent<platform::UIText>()->text(), "0");
    EXPECT_EQ(spawner->Pool().HandedOutCount(), 1u) << "the spawner has begun";
    EXPECT_TRUE(spawner->SpeedOverriden());
    // The overriding speed of 20 belongs to the filling of the screen; the handler checked below
    // is there to notice the first block leaving.
    EXPECT_EQ(spawner->SpeedOverride(), 20.f);
    EXPECT_EQ(Game::ScreenArea2D()->OnExit.size(), 1u) << "the fill waits for the first block to leave";
    EXPECT_TRUE(back->activeSelf()) << "the overlay shows the back button during a run";
}

TEST_F(ZintorTest, BeginDuringARunEndsItFirst) {
    Zintor& z = Started();
    z.Begin();
    // A copy of the reference. It stays with the first saw when z.saw is given the second one, so
    // its fate can still be asked for.
    const platform::Ref<Saw> first = z.saw;
    Account().SetScore(5);
    // Moves the old saw to x = -1; finding x = -2 later proves that the new saw stands at the
    // start and did not take over the old position.
    first->transform().Translate({1.f, 0.f, 0.f}, platform::Space::World);
    log.seen.clear();

    z.Begin();
    EXPECT_FALSE(first.alive()) << "the running saw is destroyed";
    EXPECT_EQ(Account().GamesPlayed(), 1);
    EXPECT_EQ(store().GetInt("GamesPlayed", 0), 1) << "and the account saved";
    // A run ended by Begin passes through LevelEnd at once, without the half second that follows a
    // death.
    EXPECT_EQ((std::vector<GameStage>{GameStage::LevelEnd, GameStage::InGame}), log.seen);
    ASSERT_TRUE(z.saw.alive());
    EXPECT_FLOAT_EQ(z.saw->transform().position().x, -2.f);
    EXPECT_EQ(Account().Score(), 0);
    // One block, not two: the column of the first run was handed back before the new one began.
    EXPECT_EQ(spawner->Pool().HandedOutCount(), 1u) << "a fresh column";
}

TEST_F(ZintorTest, MainMenuDuringARunCountsTheAbandonedGame) {
    Zintor& z = Started();
    z.Begin();
    const platform::Ref<Saw> s = z.saw;
    log.seen.clear();
    // Leaving a run goes through its end, so LevelEnd comes before MainMenu and the abandoned run
    // counts as a game.
    z.MainMenu();
    EXPECT_FALSE(s.alive());
    EXPECT_EQ((std::vector<GameStage>{GameStage::LevelEnd, GameStage::MainMenu}), log.seen);
    EXPECT_EQ(Account().GamesPlayed(), 1);
    EXPECT_EQ(spawner->Pool().HandedOutCount(), 0u);
}

TEST_F(ZintorTest, TheEndOfRunPanelComesHalfASecondAfterTheDeath) {
    Zintor& z = Started();
    z.Begin();
    log.seen.clear();
    // The death splits in two. The saw, the back button and the saved account are dealt with
    // inside this call; the LevelEnd announcement follows later.
    z.saw->Kill();
    EXPECT_FALSE(z.saw.alive());
    EXPECT_FALSE(back->activeSelf()) << "the back button goes at once";
    EXPECT_EQ(Account().GamesPlayed(), 1);
    EXPECT_EQ(store().GetInt("GamesPlayed", 0), 1);
    // Silent after 0.45 s and announced by 0.55 s, which pins the half second between the two.
    StepSeconds(0.45);
    EXPECT_TRUE(log.seen.empty());
    StepSeconds(0.1);
    EXPECT_EQ(log.seen, std::vector<GameStage>{GameStage::LevelEnd});
    EXPECT_EQ(Game::Stage(), GameStage::LevelEnd);

    // From the end-of-run panel back to the menu: the column goes, no further game is counted.
    log.seen.clear();
    // The run has already been ended here, so the menu is announced without another LevelEnd and
    // the game count stays at 1.
    z.MainMenu();
    EXPECT_EQ(log.seen, std::vector<GameStage>{GameStage::MainMenu});
    EXPECT_EQ(spawner->Pool().HandedOutCount(), 0u);
    EXPECT_EQ(Account().GamesPlayed(), 1);
}

TEST_F(ZintorTest, TheNearMissRecordIsSavedWhenTheRunEnds) {
    Zintor& z = Started();
    z.Begin();
    // Setting the record changes the account in memory; the store still answers with the default 0
    // until the saw dies.
    Account().SetConsecutiveNearMisses(4);
    EXPECT_EQ(store().GetInt("ConsecutiveNearMisses", 0), 0);
    z.saw->Kill();
    EXPECT_EQ(store().GetInt("ConsecutiveNearMisses", 0), 4);
}

// Leaving or restarting within the half second after the death ends the run a second time: the
// stage passes through LevelEnd at once, the delayed one never comes, and the run stays one game.
TEST_F(ZintorTest, LeavingRightAfterTheDeathCancelsTheDelayedEndAndCountsOneGame) {
    // The way out is a pointer to a member function, so both ways go through exactly the same
    // steps.
    struct Case {
        const char* name;
        void (Zintor::*leave)();
        GameStage last;
    } cases[] = {{"MainMenu", &Zintor::MainMenu, GameStage::MainMenu}, {"Begin", &Zintor::Begin, GameStage::InGame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case goes on with the first one's controller, because a second controller
        // would be refused.
        Zintor& z = controller ? *controller : Started();
        // Brings a run left by an earlier case back to the menu, so the cases may stand in either
        // order.
        if (Game::Stage() != GameStage::MainMenu) z.MainMenu();
        z.Begin();
        // Taken after Begin, so that just the run started here can add to it.
        const int games = Account().GamesPlayed();
        z.saw->Kill();
        // Inside the half second: the delayed LevelEnd is still outstanding when the run is left.
        StepSeconds(0.2);
        log.seen.clear();
        (z.*c.leave)();
        EXPECT_EQ((std::vector<GameStage>{GameStage::LevelEnd, c.last}), log.seen);
        // Brings the time since the death to 1.2 s, well past the moment at which the delayed
        // LevelEnd would have come.
        StepSeconds(1.0);
        EXPECT_EQ((std::vector<GameStage>{GameStage::LevelEnd, c.last}), log.seen) << "no LevelEnd afterwards";
        EXPECT_EQ(Account().GamesPlayed(), games + 1);
    }
}

TEST_F(ZintorTest, TheInnerCircleOnTheBordersKillsTheMainCircleDoesNot) {
    Zintor& z = Started();
    z.Begin();
    Saw& s = *z.saw;
    const platform::Ref<Saw> ref = z.saw;
    // The premise of the test: the saw's main collider is the circle that GetComponent finds.
    ASSERT_EQ(s.MainCollider.raw(), &MainCircle(s));
    // The left border box starts at x = -3: the main circle (0.5) reaches it, the inner one (0.4)
    // does not.
    s.transform().SetPosition({-2.55f, 0.f, 0.f});
    // Several steps rather than one, so that the main circle's continued contact is harmless as
    // well as its first. At x = -2.55 it reaches -3.05, the inner one -2.95.
    StepPhysics(3);
    EXPECT_TRUE(ref.alive());
    // Now the inner circle reaches -3.1 and is over the edge at -3.
    s.transform().SetPosition({-2.7f, 0.f, 0.f});
    StepPhysics(1);
    EXPECT_FALSE(ref.alive());
    // More steps after the death, in which a second kill would leave a second SawDeath or count a
    // second game.
    StepPhysics(3);
    EXPECT_EQ(AliveNamed("SawDeath"), 1) << "killed once";
    EXPECT_EQ(Account().GamesPlayed(), 1);
}

TEST_F(ZintorTest, TheBoundariesDestroyWhateverEntersThem) {
    Started();
    auto& stray = scene().CreateObject("Stray");
    // With its radius of 0.2 the circle ends at y = -4.2, still short of the lower edge at -5.
    stray.transform().SetPosition({0.f, -4.f, 0.f});
    auto& c = stray.AddComponent<platform::CircleCollider2D>();
    c.SetIsTrigger(true);
    c.SetRadius(0.2f);
    const platform::Ref<platform::SceneObject> ref = &stray;
    StepPhysics(2);
    EXPECT_TRUE(ref.alive()) << "inside the screen";
    // Set straight into the outer ring, so the object passes over the inner one without a contact
    // there.
    stray.transform().SetPosition({0.f, -16.f, 0.f}); // in the bottom box of the outer ring
    StepPhysics(1);
    EXPECT_FALSE(ref.alive());
}

TEST_F(ZintorTest, ThePiecesOfADeadSawLeaveAndTheirRootFollows) {
    Zintor& z = Started();
    z.Begin();
    z.saw->Kill();
    ASSERT_EQ(AliveNamed("SawDeath"), 1);
    StepSeconds(6.0); // falling under gravity, the pieces reach the outer ring
    // Counts cannot be negative, so a sum of 0 means that both pieces are gone. The root is
    // checked on its own because it has to vanish after them.
    EXPECT_EQ(AliveNamed("PieceLeft") + AliveNamed("PieceRight"), 0);
    EXPECT_EQ(AliveNamed("SawDeath"), 0);
}

TEST_F(ZintorTest, EscapeOnTheMainMenuOpensTheQuitDialogOnce) {
    Started();
    ASSERT_FALSE(gui->QuitMenuIsVisible());
    input->KeyDown("escape");
    // One physics step is enough for the key to be noticed.
    StepPhysics(1);
    EXPECT_EQ(log.seen, std::vector<GameStage>{GameStage::MainMenu}) << "the menu is announced again first";
    EXPECT_TRUE(gui->QuitMenuIsVisible());
    StepPhysics(10);
    EXPECT_EQ(Told(GameStage::MainMenu), 1) << "held further, nothing more happens";
    EXPECT_TRUE(gui->QuitMenuIsVisible());

    // Released and pressed anew, so that the second opening answers a fresh press made while the
    // dialog is closed.
    input->KeyUp("escape");
    StepPhysics(1);
    gui->ToggleQuitMenu();
    ASSERT_FALSE(gui->QuitMenuIsVisible());
    input->KeyDown("escape");
    StepPhysics(1);
    EXPECT_EQ(Told(GameStage::MainMenu), 2) << "once the dialog is closed it opens again";
    EXPECT_TRUE(gui->QuitMenuIsVisible());
}

TEST_F(ZintorTest, EscapeDuringARunDoesNothing) {
    Zintor& z = Started();
    z.Begin();
    // Removes the InGame that Begin announced; what remains to be seen is what the key causes.
    log.seen.clear();
    input->KeyDown("escape");
    StepPhysics(3);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_FALSE(gui->QuitMenuIsVisible());
    EXPECT_TRUE(z.saw.alive());
}

TEST_F(ZintorTest, ATapWithoutALiveSawDoesNothing) {
    Zintor& z = Started();
    // Three states without a usable saw: none was ever made, one died a moment ago, and one has
    // been dead for a frame. The controller has to ask whether the saw is alive before it passes
    // the tap on.
    EXPECT_NO_THROW(z.Swing()) << "before the first run";
    z.Begin();
    z.saw->Kill();
    EXPECT_NO_THROW(z.Swing()) << "after the saw's death, in the same step";
    StepFrames(1);
    EXPECT_NO_THROW(z.Swing());
    // Covers all three taps: none of them started the swing sound.
    EXPECT_EQ(Playing(art().swing.get()), 0);
}

TEST_F(ZintorTest, ATapSwingsTheSaw) {
    Zintor& z = Started();
    z.Begin();
    z.Swing();
    EXPECT_EQ(z.saw->GetComponent<SawMoveAndRotate>()->movePerSecond, glm::vec2(1.f, 3.f));
    EXPECT_EQ(Playing(art().swing.get()), 1);
}

TEST_F(ZintorTest, ActionsRunEveryPhysicsStepInOrderAndStay) {
    Zintor& z = Started();
    std::string ran;
    z.actions.push_back(Zintor::Action::From([&] { ran += 'a'; }));
    z.actions.push_back(Zintor::Action::From([&] {
        // In the first step the text is "ab" here, so the third action is added and runs right
        // after: "abc". In the second step the length is 5 at this point and nothing more is
        // added, giving "abcabc". The walk over the actions must therefore read the size anew and
        // keep no iterator, since adding may move the elements.
        ran += 'b';
        if (ran.size() == 2) z.actions.push_back(Zintor::Action::From([&] { ran += 'c'; }));
    }));
    StepPhysics(2);
    EXPECT_EQ(ran, "abcabc") << "an action added during the walk runs in the same walk";
    EXPECT_EQ(z.actions.size(), 3u);
}

TEST_F(ZintorTest, QuitAsksTheApplicationToEnd) {
    Zintor& z = Started();
    z.Quit();
    EXPECT_TRUE(platform::Application::IsQuitting());
}

// The inner circle on any of the four borders kills the saw; the main circle alone on it does not.
TEST_F(ZintorTest, EveryBorderKillsByTheInnerCircle) {
    // The visible area reaches 3 units sideways and 5 up and down. At 4.55, for example, the main
    // circle reaches 5.05 and the inner one 4.95; at 4.7 the inner one reaches 5.1.
    struct Case {
        const char* edge;
        glm::vec3 grazing; // only the main circle (0.5) reaches the border
        glm::vec3 crossing; // the inner circle (0.4) reaches it
    };
    const Case cases[] = {
        {"left", {-2.55f, 0.f, 0.f}, {-2.7f, 0.f, 0.f}},
        {"right", {2.55f, 0.f, 0.f}, {2.7f, 0.f, 0.f}},
        {"top", {0.f, 4.55f, 0.f}, {0.f, 4.7f, 0.f}},
        {"bottom", {0.f, -4.55f, 0.f}, {0.f, -4.7f, 0.f}},
    };
    Zintor& z = Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        z.Begin();
        // Stops the blocks, so that the border alone can be the cause of a death.
        spawner->End();
        const platform::Ref<Saw> ref = z.saw;
        ref->transform().SetPosition(c.grazing);
        StepPhysics(3);
        EXPECT_TRUE(ref.alive());
        // Ends the test if the saw is gone, because the next line goes through the reference.
        ASSERT_TRUE(ref.alive());
        ref->transform().SetPosition(c.crossing);
        StepPhysics(1);
        EXPECT_FALSE(ref.alive());
        // Lets the half second after the death run out, so the next Begin starts from a finished
        // run.
        StepSeconds(1.0);
        EXPECT_EQ(Game::Stage(), GameStage::LevelEnd);
    }
}

// The death chain's check ends a run only when the saw is gone or switched off.
TEST_F(ZintorTest, CheckingTheEndConditionsLeavesALiveRunAlone) {
    Zintor& z = Started();
    z.Begin();
    const int played = Account().GamesPlayed();
    z.CheckEndConditions();
    // Long enough for a delayed end to show, had the check wrongly started one.
    StepSeconds(1.0);
    EXPECT_EQ(Game::Stage(), GameStage::InGame);
    EXPECT_EQ(Account().GamesPlayed(), played);
    EXPECT_TRUE(back->activeSelf()) << "the back button stays";
    EXPECT_TRUE(z.saw.alive());

    z.saw->SetEnabled(false); // a saw that is switched off counts as gone
    z.CheckEndConditions();
    EXPECT_FALSE(back->activeSelf());
    // Longer than the half second, so the delayed LevelEnd has arrived.
    StepSeconds(0.6);
    EXPECT_EQ(Game::Stage(), GameStage::LevelEnd);
    EXPECT_EQ(Account().GamesPlayed(), played + 1);
}

// When the stage handlers hear of a new run, its score is already 0.
struct ScoreAtStage {
    std::vector<int> scores;
    void OnStage(GameStage s) {
        // Other stages are passed over: the second Begin below also announces LevelEnd, when the
        // old score may still stand.
        if (s == GameStage::InGame) scores.push_back(Game::Players()[0].Score());
    }
};
TEST_F(ZintorTest, TheScoreIsResetBeforeTheRunIsAnnounced) {
    Zintor& z = Started();
    ScoreAtStage probe;
    Game::StageEvents().push_back(Game::StageHandler::Bind<&ScoreAtStage::OnStage>(&probe));
    // The first pass begins from the menu, the second during a run. A reset that came after the
    // announcement would leave {7, 30} in the probe.
    for (int score : {7, 30}) {
        Account().SetScore(score);
        z.Begin();
    }
    EXPECT_EQ(probe.scores, (std::vector<int>{0, 0}));
    // The probe is a local of this test, so its handler is taken off before it goes.
    Game::StageEvents().pop_back();
}

// The program ends in the middle of a run (the window closed, the tab gone): what the run reached
// is saved on the way out, but the unfinished run is not counted as a game.
TEST_F(ZintorTest, QuittingInTheMiddleOfARunKeepsTheBestReachedWithoutCountingTheRun) {
    Zintor& z = Started();
    // A known starting number: if the shutdown counted the unfinished run, 4 would be stored.
    Account().SetGamesPlayed(3);
    z.Begin();
    Account().SetScore(7);
    Account().SetConsecutiveNearMisses(2);
    EXPECT_EQ(store().GetInt("BestScore", 0), 0) << "nothing is saved during the run";
    // Stands for the end of the program. The saving has to happen inside this call, as no further
    // frame follows.
    engine().Shutdown();
    EXPECT_EQ(store().GetInt("BestScore", 0), 7);
    EXPECT_EQ(store().GetInt("ConsecutiveNearMisses", 0), 2);
    EXPECT_EQ(store().GetInt("GamesPlayed", 0), 3);
    EXPECT_EQ(Account().GamesPlayed(), 3);
}

} // namespace

namespace {

// Stands in for the screens: keeps taps left of x = 100 pixels and notes where it was asked.
struct ShieldLeftEdge : Zintor::Screens {
    bool ShieldsTap(glm::vec2 pointerPosition) const override {
        asked.push_back(pointerPosition);
        return pointerPosition.x < 100.f;
    }
    bool QuitMenuIsVisible() const override { return false; }
    // Changeable in a const method, because ShieldsTap must not alter the screens but has to be
    // recorded.
    mutable std::vector<glm::vec2> asked;
};

TEST_F(ZintorTest, ATapThatTheScreensShieldDoesNotReachTheSaw) {
    Zintor& z = Started();
    ShieldLeftEdge screens;
    // The controller class is handed the address of a local object, so RemoveScreens has to take
    // it back before the test ends.
    Zintor::SetScreens(&screens);
    struct Case {
        glm::vec2 at;
        bool swings;
    };
    // The values 99 and 100 sit on either side of the strict comparison. The differing heights
    // show that x alone decides here.
    for (const Case c :
         {Case{{50.f, 500.f}, false}, Case{{99.f, 10.f}, false}, Case{{100.f, 10.f}, true}, Case{{400.f, 900.f}, true}}) {
        SCOPED_TRACE(c.at.x);
        z.Begin(); // a fresh saw, standing still
        input->MoveTo(c.at);
        // The frame lets the input take up the new pointer position; questions asked during it are
        // then cleared, so that those of the tap alone are counted.
        StepFrames(1);
        screens.asked.clear();
        z.Swing();
        ASSERT_EQ(screens.asked.size(), 1u) << "the controller asks the screens once per tap";
        EXPECT_EQ(screens.asked[0], c.at) << "at the pointer's position";
        // The movement of a fresh saw is switched off until the first swing, so its enabled flag
        // tells whether the tap got through.
        EXPECT_EQ(z.saw->GetComponent<SawMoveAndRotate>()->enabled(), c.swings);
    }
    Zintor::RemoveScreens(screens);
    EXPECT_NO_THROW(z.Swing()) << "without screens nothing is shielded";
}

} // namespace
