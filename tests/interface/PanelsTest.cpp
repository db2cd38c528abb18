// The interface root and the stage panels: what each shows in each stage, the score label, the
// multiplier, the dialogs and the settings.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "game/Game.h"
#include "interface/InterfaceTypes.h"
#include "library/Audio/AudioGroup.h"
#include "support/GameWorld.h"

namespace {

using namespace game_world;

// The fixture builds an interface from MakeInterface with no scene file behind it, so a test can
// put a part in an awkward state by hand and then watch one operation act on it. Stage changes go
// through the static Game::ChangeStage, and numbers go in through Account(), not through the
// panels.
class PanelsTest : public GameWorld {
protected:
    // The interface comes last because its panels take their first state from what exists by then.
    // The mute toggle, for one, copies the master audio group when the settings panel starts, so
    // audio made after it would come too late.
    void SetUp() override {
        GameWorld::SetUp();
        MakeSkinCatalogue();
        MakeAudio();
        Account().Load();
        u = MakeInterface();
    }
    // Asks for the object's own switch, not whether its parents are on too. A part can therefore
    // count as on here while the panel above it is off.
    static bool On(const platform::SceneObject* o) { return o->activeSelf(); }
    // Reads the pop and clears it in one go: stopping the animator makes the next call false
    // unless a new pop has begun. The state's name is looked at only while something plays, since
    // && stops at the first false.
    bool Popped() {
        const bool popped = u.scoreAnimator->isPlaying() && u.scoreAnimator->currentState()->name == "ScalePop";
        u.scoreAnimator->Stop();
        return popped;
    }

    Ui u;
};

// The best score and the ribbon setting are stored before the stage change, because the menu label
// and the ribbon are expected to pick them up when the stage is announced.
TEST_F(PanelsTest, MainMenuStage) {
    Account().SetBestScore(7);
    Account().SetTesterRibbonShown(true);
    // Switched on first, so that finding it off below proves that the stage change turned it off.
    u.back->SetActive(true);
    Game::ChangeStage(GameStage::MainMenu);

    EXPECT_TRUE(On(u.ribbon));
    EXPECT_TRUE(On(u.settingsButton));
    EXPECT_FALSE(On(u.back));
    EXPECT_FALSE(On(u.scoreObject));
    EXPECT_TRUE(On(&u.mainMenu->gameObject()));
    EXPECT_EQ(u.menuBest->text(), "7");
    EXPECT_TRUE(On(&u.info->gameObject()));
    EXPECT_FALSE(u.end->Visible());
    EXPECT_FALSE(On(u.endingDialog));
    EXPECT_FALSE(u.quit->Visible());
    EXPECT_FALSE(u.settings->Visible());
    // This control goes on and off with the settings panel, so it must be off whenever the
    // settings are hidden.
    EXPECT_FALSE(On(u.ribbonControl));
    EXPECT_FALSE(On(&u.tutorial->gameObject()));
    EXPECT_FALSE(On(u.hint));
    EXPECT_FALSE(On(u.controlElements));
}

TEST_F(PanelsTest, InGameStage) {
    Game::ChangeStage(GameStage::InGame);

    EXPECT_FALSE(On(u.ribbon));
    EXPECT_FALSE(On(u.settingsButton));
    EXPECT_TRUE(On(u.back));
    EXPECT_TRUE(On(u.scoreObject));
    EXPECT_FALSE(On(&u.mainMenu->gameObject()));
    EXPECT_FALSE(On(&u.info->gameObject()));
    EXPECT_FALSE(u.end->Visible());
    EXPECT_FALSE(On(u.endingDialog));
    EXPECT_FALSE(u.quit->Visible());
    EXPECT_FALSE(u.settings->Visible());
    EXPECT_TRUE(On(&u.tutorial->gameObject()));
    // Checked straight after the change, before a frame has been stepped, so the hint's own timer
    // has had no time to bring it up.
    EXPECT_FALSE(On(u.hint));
    EXPECT_TRUE(On(u.controlElements));
}

// What each stage shows, panel by panel: M = MainMenu, I = InGame, L = LevelEnd. Same: left as it
// was before the change; Any: the stage leaves it to others (the hint shows up on its own timer).
enum class Shown { Off, On, Same, Any };
// One row of the table: a way to read a part, a way to force it, and what to expect in each stage.
// The functions are plain pointers that get the Ui as an argument, so lambdas without captures fit
// and the same rows serve both the built interface and the loaded scene.
struct PanelRow {
    const char* part;
    bool (*shown)(const GameWorld::Ui&);
    void (*show)(GameWorld::Ui&, bool);
    Shown m, i, l;
};
// Row order matters when the parts are forced. In the scene Info lies under the main menu and the
// hint under the tutorial, and a panel switched off and on again switches its children too, so the
// parent's row comes before the child's. Parts that are more than one object are forced through
// Show and Hide.
const PanelRow kStagePanels[] = {
    {"overlay: Settings button", [](const GameWorld::Ui& u) { return u.settingsButton->activeSelf(); },
     [](GameWorld::Ui& u, bool on) { u.settingsButton->SetActive(on); }, Shown::On, Shown::Off, Shown::Same},
    {"overlay: Back button", [](const GameWorld::Ui& u) { return u.back->activeSelf(); },
     [](GameWorld::Ui& u, bool on) { u.back->SetActive(on); }, Shown::Off, Shown::On, Shown::Same},
    {"overlay: score", [](const GameWorld::Ui& u) { return u.scoreObject->activeSelf(); },
     [](GameWorld::Ui& u, bool on) { u.scoreObject->SetActive(on); }, Shown::Off, Shown::On, Shown::Off},
    {"main menu", [](const GameWorld::Ui& u) { return u.mainMenu->gameObject().activeSelf(); },
     [](GameWorld::Ui& u, bool on) { u.mainMenu->gameObject().SetActive(on); }, Shown::On, Shown::Off, Shown::Same},
    {"info", [](const GameWorld::Ui& u) { return u.info->gameObject().activeSelf(); },
     [](GameWorld::Ui& u, bool on) { u.info->gameObject().SetActive(on); }, Shown::On, Shown::Off, Shown::Off},
    {"end of run", [](const GameWorld::Ui& u) { return u.end->Visible(); },
     [](GameWorld::Ui& u, bool on) { on ? u.end->Show() : u.end->Hide(); }, Shown::Off, Shown::Off, Shown::On},
    {"level end: ending dialog", [](const GameWorld::Ui& u) { return u.endingDialog->activeSelf(); },
     [](GameWorld::Ui& u, bool on) { u.endingDialog->SetActive(on); }, Shown::Off, Shown::Off, Shown::On},
    {"quit dialog", [](const GameWorld::Ui& u) { return u.quit->Visible(); },
     [](GameWorld::Ui& u, bool on) { on ? u.quit->Show() : u.quit->Hide(); }, Shown::Off, Shown::Off, Shown::Off},
    {"settings", [](const GameWorld::Ui& u) { return u.settings->Visible(); },
     [](GameWorld::Ui& u, bool on) { on ? u.settings->Show() : u.settings->Hide(); }, Shown::Off, Shown::Off, Shown::Off},
    {"tutorial", [](const GameWorld::Ui& u) { return u.tutorial->gameObject().activeSelf(); },
     [](GameWorld::Ui& u, bool on) { u.tutorial->gameObject().SetActive(on); }, Shown::Off, Shown::On, Shown::Off},
    {"tutorial: hint", [](const GameWorld::Ui& u) { return u.hint->activeSelf(); },
     [](GameWorld::Ui& u, bool on) { u.hint->SetActive(on); }, Shown::Off, Shown::Any, Shown::Off},
    {"controls", [](const GameWorld::Ui& u) { return u.controlElements->activeSelf(); },
     [](GameWorld::Ui& u, bool on) { on ? u.controls->Show() : u.controls->Hide(); }, Shown::Off, Shown::On, Shown::Off},
};

// Every stage, reached from every stage: before the change each part is put in the state opposite
// to the one its row gives (a part left as it was is flipped), so each cell is seen doing its work.
void CheckEveryStageAgainstTheTable(GameWorld::Ui& u) {
    // Three stages give nine ordered pairs, and three of those enter the stage the game is already
    // in. ChangeStage must do its full work there as well, because the parts have been disturbed
    // in between.
    const GameStage stages[] = {GameStage::MainMenu, GameStage::InGame, GameStage::LevelEnd};
    // Picks the column for a stage. Whatever is neither MainMenu nor InGame reads as LevelEnd, so
    // a new stage needs its own column and its own branch here.
    const auto cell = [](const PanelRow& r, GameStage s) {
        return s == GameStage::MainMenu ? r.m : s == GameStage::InGame ? r.i : r.l;
    };
    for (GameStage from : stages) {
        for (GameStage to : stages) {
            Game::ChangeStage(from);
            // Filled in table order, so before[k] belongs to kStagePanels[k] in the second loop.
            std::vector<bool> before;
            for (const PanelRow& r : kStagePanels) {
                const Shown want = cell(r, to);
                // The argument is the opposite of what is wanted: a part that should end up on is
                // given false, one that should end up off is given true.
                if (want == Shown::On || want == Shown::Off) r.show(u, want == Shown::Off);
                // Flipping tells "left alone" from "set to the usual value". After InGame the
                // Settings button is off; flipped on, it must still be on at LevelEnd, and a stage
                // that switched it off would be caught.
                if (want == Shown::Same) r.show(u, !r.shown(u));
                // Read after the forcing, so for a Same part this holds the flipped state, which
                // is the one that has to survive the change.
                before.push_back(r.shown(u));
            }
            Game::ChangeStage(to);
            for (std::size_t k = 0; k < std::size(kStagePanels); ++k) {
                const PanelRow& r = kStagePanels[k];
                const Shown want = cell(r, to);
                // A part marked Any was not forced above and is not judged here, though it still
                // took its place in the recorded states.
                if (want == Shown::Any) continue;
                // Same expects the recorded state; otherwise On gives true and Off gives false.
                const bool expected = want == Shown::Same ? before[k] : want == Shown::On;
                EXPECT_EQ(r.shown(u), expected)
                    << r.part << ", stage " << static_cast<int>(to) << " after " << static_cast<int>(from);
            }
        }
    }
}

TEST_F(PanelsTest, EachStageShowsWhatItsColumnOfTheTableSays) { CheckEveryStageAgainstTheTable(u); }

// The same table over the game's own scene: its panels are wired to the parts the table names.
class GameScenePanelsTest : public GameWorld {};

TEST_F(GameScenePanelsTest, EachStageShowsWhatItsColumnOfTheTableSays) {
    // The frame after loading lets the controller start and announce the main menu, which is
    // asserted below before the table is run.
    LoadGameScene();
    StepFrames(1);
    // Filled by hand with the parts the table's functions use and no others. A row that reads
    // another part needs its pointer set here too, or it works in the built interface and not in
    // this test.
    Ui u;
    u.settingsButton = &At("/UI/Overlay/Settings");
    u.back = &At("/UI/Overlay/Back");
    u.scoreObject = &At("/UI/Overlay/Score");
    u.mainMenu = &At<gfx::GUIMainMenu>("/UI/MainMenu");
    u.info = &At<gfx::GUIInfo>("/UI/MainMenu/Info");
    u.end = &At<gfx::GUIEnd>("/UI/EndMenu");
    u.endingDialog = &At("/UI/LevelEnd/EndingDialog");
    u.quit = &At<gfx::GUIQuit>("/UI/Quit");
    u.settings = &At<gfx::GUISettings>("/UI/Settings");
    u.tutorial = &At<gfx::GUITutorial>("/UI/Tutorial");
    u.hint = &At("/UI/Tutorial/Hint");
    u.controls = &At<gfx::GUIControls>("/UI/Controls");
    u.controlElements = &At("/UI/Controls/Elements");
    ASSERT_EQ(Game::Stage(), GameStage::MainMenu) << "the controller announced the main menu";
    CheckEveryStageAgainstTheTable(u);
}

TEST_F(PanelsTest, LevelEndStageShowsTheRunAndKeepsTheButtons) {
    // Passing through InGame sets up the states that LevelEnd leaves alone: Back is on, while the
    // Settings button and the main menu are off.
    Game::ChangeStage(GameStage::InGame);
    // The score stays below the best, so 9 and 12 differ and a label showing the wrong one of the
    // two would be noticed.
    Account().SetBestScore(12);
    Account().SetScore(9);
    Account().SetSelectedSkin(&PlayerItems::SawSkins()[1]);
    // A shrunken dialog, to show that the stage change puts the scale back to 1 as well as
    // switching the dialog on.
    u.endingDialog->transform().SetLocalScale(glm::vec3(0.2f));
    Game::ChangeStage(GameStage::LevelEnd);

    EXPECT_FALSE(On(u.scoreObject));
    EXPECT_TRUE(On(u.back)) << "the back button stays unless the controller hides it";
    EXPECT_FALSE(On(u.settingsButton));
    EXPECT_FALSE(On(&u.mainMenu->gameObject())) << "the main menu is left as it was";
    EXPECT_FALSE(On(&u.info->gameObject()));
    EXPECT_TRUE(u.end->Visible());
    EXPECT_EQ(u.endScore->text(), "9");
    EXPECT_EQ(u.endBest->text(), "12");
    EXPECT_EQ(u.sawImage->sprite(), SpriteOf(1));
    EXPECT_TRUE(On(u.endingDialog));
    EXPECT_EQ(u.endingDialog->transform().localScale(), glm::vec3(1.f));
    EXPECT_EQ(u.levelScore->text(), "9");
    EXPECT_EQ(u.levelBest->text(), "12");
    EXPECT_FALSE(u.quit->Visible());
    EXPECT_FALSE(u.settings->Visible());
    EXPECT_FALSE(On(&u.tutorial->gameObject()));
    EXPECT_FALSE(On(u.controlElements));

    u.overlay->HideBackButton();
    EXPECT_FALSE(On(u.back));
}

TEST_F(PanelsTest, TheMainMenuStageLeavesTheMainMenuAsItWasAtLevelEnd) {
    // The other half of "left as it was": the test above finds the menu still off after LevelEnd,
    // and here it is on beforehand and must stay on.
    u.mainMenu->gameObject().SetActive(true);
    Game::ChangeStage(GameStage::LevelEnd);
    EXPECT_TRUE(On(&u.mainMenu->gameObject()));
}

TEST_F(PanelsTest, TheQuitDialogIsHiddenByEveryStageChange) {
    u.gui->ShowQuitMenu();
    EXPECT_TRUE(u.gui->QuitMenuIsVisible());
    Game::ChangeStage(GameStage::MainMenu);
    EXPECT_FALSE(u.gui->QuitMenuIsVisible());
    // So the controller changes the stage first and opens the dialog after.
    u.gui->ShowQuitMenu();
    EXPECT_TRUE(u.gui->QuitMenuIsVisible());
    u.gui->ToggleQuitMenu();
    EXPECT_FALSE(u.gui->QuitMenuIsVisible());
    // Visible() needs both parts on, so it is already false when one of them is off. Each part is
    // checked by itself to show that hiding switched off the two of them.
    EXPECT_FALSE(On(u.quitElements));
    EXPECT_FALSE(On(&u.quitBackground->gameObject()));
}

TEST_F(PanelsTest, ShowingTheQuitDialogOverActiveElementsActivatesOnlyTheBackground) {
    u.quit->Hide();
    // Makes a half-open dialog, with its elements on and its background off. Show has to complete
    // it from there, not take the active elements as a sign that it is already open.
    u.quitElements->SetActive(true);
    EXPECT_FALSE(u.quit->Visible()) << "both parts make it visible";
    u.quit->Show();
    EXPECT_TRUE(On(u.quitElements));
    EXPECT_TRUE(On(&u.quitBackground->gameObject()));
    EXPECT_TRUE(u.quit->Visible());
}

TEST_F(PanelsTest, TheScorePopsOncePerRunAtTheFirstPointAboveTheBest) {
    Account().SetBestScore(5);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Taken before any points are scored, so the expectation stays put even if scoring raises
        // the stored best. In the first run the best is 5 and the points go from 1 to 8: the pop
        // is due at 6, and 7 and 8 stay quiet.
        const int best = Account().BestScore();
        Account().SetScore(0); // a run begins
        EXPECT_EQ(u.scoreLabel->text(), "0");
        EXPECT_FALSE(Popped());
        for (int points = 1; points <= best + 3; ++points) {
            Account().SetScore(points);
            EXPECT_EQ(u.scoreLabel->text(), std::to_string(points));
            // Popped() also stops the animator, so the pop seen at one point cannot be counted
            // again at the next.
            EXPECT_EQ(Popped(), points == best + 1) << "at " << points;
        }
    }
}

TEST_F(PanelsTest, TheMultiplierShowsOnlyAboveOne) {
    struct Case {
        int value;
        const char* text;
        bool glowing;
    };
    // Values above and below the limit alternate, so the glow has to stop after 2, start again for
    // 3 and stop again for 0. Zero and negative values are kept by the account as given; the label
    // is simply left empty.
    for (const Case c : {Case{2, "2X", true}, Case{1, "", false}, Case{3, "3X", true}, Case{0, "", false}, Case{-4, "", false}}) {
        Account().SetMultiplier(c.value);
        EXPECT_EQ(Account().Multiplier(), c.value);
        EXPECT_EQ(u.multiplier->text(), c.text) << c.value;
        EXPECT_EQ(u.glow->Playing(), c.glowing) << c.value;
    }
}

TEST_F(PanelsTest, ADeactivatedPanelBringsBackEveryChildWhenActivatedAgain) {
    platform::SceneObject& menu = u.mainMenu->gameObject();
    // The child is hidden by itself before its panel goes off. That state is not remembered:
    // activating the panel switches the child on, so a child meant to stay hidden must be hidden
    // again afterwards.
    u.menuBest->gameObject().SetActive(false);
    menu.SetActive(false);
    EXPECT_FALSE(u.menuBest->gameObject().activeSelf());
    menu.SetActive(true);
    EXPECT_TRUE(u.menuBest->gameObject().activeSelf()) << "hidden one by one, shown with its panel";

    u.info->SetEnabled(false);
    EXPECT_FALSE(On(u.infoDialog)) << "a disabled panel switches its children off";
    u.info->SetEnabled(true);
    EXPECT_TRUE(On(u.infoDialog));
}

TEST_F(PanelsTest, TheInfoButtonOpensTheDialogOnlyWhenItIsClosed) {
    u.infoDialog->SetActive(false);
    u.infoDialog->transform().SetLocalScale(glm::vec3(0.f));
    u.info->ToggleDialog();
    EXPECT_TRUE(On(u.infoDialog));
    EXPECT_EQ(u.infoDialog->transform().localScale(), glm::vec3(1.f));

    // A scale that opening would overwrite with 1, so finding 0.5 afterwards proves the second
    // press did nothing. Despite its name, ToggleDialog does not close an open dialog.
    u.infoDialog->transform().SetLocalScale(glm::vec3(0.5f)); // mid-animation
    u.info->ToggleDialog();
    EXPECT_TRUE(On(u.infoDialog));
    EXPECT_EQ(u.infoDialog->transform().localScale(), glm::vec3(0.5f)) << "pressing it while open changes nothing";
}

TEST_F(PanelsTest, TheInputBlockerFollowsDisableInput) {
    u.gui->SetDisableInput(true);
    EXPECT_TRUE(u.gui->DisableInput());
    EXPECT_TRUE(On(u.blocker));
    u.gui->SetDisableInput(false);
    EXPECT_FALSE(u.gui->DisableInput());
    EXPECT_FALSE(On(u.blocker));
}

TEST_F(PanelsTest, SwitchingTheRibbonOnShowsItAtOnceAndSavesTheAccount) {
    u.settings->Show();
    EXPECT_TRUE(u.settings->Visible());
    EXPECT_TRUE(On(u.ribbonControl));
    EXPECT_FALSE(u.ribbonToggle->isOn());
    EXPECT_FALSE(On(u.ribbon));

    u.ribbonToggle->SetIsOn(true);
    // Saving reads the toggle, so the toggle has to be set first. The one call updates the
    // account, the visible ribbon and the store.
    u.settings->SaveTesterRibbon();
    EXPECT_TRUE(Account().TesterRibbonShown());
    EXPECT_TRUE(On(u.ribbon));
    // The fallback of -9 is neither 0 nor 1, so a key that was never written cannot pass for a
    // saved setting.
    EXPECT_EQ(store().GetInt("TesterRibbonShown", -9), 1);

    u.settings->Hide();
    EXPECT_FALSE(On(u.ribbonControl));
    u.settings->Show();
    EXPECT_TRUE(u.ribbonToggle->isOn()) << "the toggle shows the account's setting";
}

TEST_F(PanelsTest, TheSettingsToggleFollowsTheOverlayButton) {
    // Entering the main menu hides both the settings and the end panel, which gives the two
    // toggles below a known closed start.
    Game::ChangeStage(GameStage::MainMenu);
    u.overlay->ToggleSettings();
    EXPECT_TRUE(u.settings->Visible());
    u.overlay->ToggleSettings();
    EXPECT_FALSE(u.settings->Visible());
    u.overlay->ToggleEndMenu();
    EXPECT_TRUE(u.end->Visible());
    u.overlay->ToggleEndMenu();
    EXPECT_FALSE(u.end->Visible());
}

TEST_F(PanelsTest, MutingTheSoundAndSavingIt) {
    AudioManager& audio = *AudioManager::Instance();
    // Muting acts on the master group at once, while writing it to the store is a separate step,
    // SaveMute.
    u.settings->MuteSound(true);
    EXPECT_TRUE(audio.Master().Muted());
    EXPECT_FALSE(store().HasKey("AudioGroup.Master.Mute")) << "muting alone saves nothing";
    u.settings->SaveMute();
    EXPECT_EQ(store().GetInt("AudioGroup.Master.Mute", -9), 1);
    u.settings->MuteSound(false);
    EXPECT_FALSE(audio.Master().Muted());
}

TEST_F(PanelsTest, TheClickButtonPlaysTheClick) {
    // Clears the sounds counted so far, so the one click found belongs to this call.
    StopSounds();
    u.gui->PlayClickSound();
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(PanelsTest, SceneFilesFindThePanels) {
    // Scene files name types and methods as text, so renaming one still compiles and then fails to
    // bind. These lists catch that, once the types have been registered.
    RegisterInterfaceTypes();
    for (const char* name :
         {"GUI", "GUIOverlay", "GUIScore", "GUIEnd", "GUILevelEnd", "GUIMainMenu", "GUIQuit", "GUISettings", "GUIInfo",
          "GUITutorial", "GUIControls", "GUIBackground", "GUICloud", "SawSkinSelect", "GraphicalUserInterface"})
        EXPECT_NE(platform::TypeRegistry::Get().Find(name), nullptr) << name;
    // The operations the scene binds to controls.
    struct Bound {
        const platform::TypeInfo* type;
        const char* method;
        // Part of the lookup along with the name: MuteSound takes the new state as its one
        // argument, the others take none.
        std::size_t args;
    };
    for (const Bound& b :
         {Bound{&platform::TypeOf<gfx::GUI>(), "PlayClickSound", 0}, Bound{&platform::TypeOf<gfx::GUI>(), "ToggleQuitMenu", 0},
          Bound{&platform::TypeOf<gfx::GUIOverlay>(), "ToggleEndMenu", 0},
          Bound{&platform::TypeOf<gfx::GUIOverlay>(), "ToggleSettings", 0},
          Bound{&platform::TypeOf<gfx::GUIControls>(), "Toggle", 0}, Bound{&platform::TypeOf<gfx::GUIInfo>(), "ToggleDialog", 0},
          Bound{&platform::TypeOf<gfx::GUISettings>(), "MuteSound", 1}, Bound{&platform::TypeOf<gfx::GUISettings>(), "SaveMute", 0},
          Bound{&platform::TypeOf<gfx::GUISettings>(), "SaveTesterRibbon", 0}})
        EXPECT_NE(b.type->FindMethod(b.method, b.args), nullptr) << b.type->name << "." << b.method;
}

// The mute toggle takes the master group's state when the settings panel starts.
class SettingsStartTest : public GameWorld {};

// Built on GameWorld directly because the setup of PanelsTest would already have made the audio
// manager, and the stored mute has to be there before that.
TEST_F(SettingsStartTest, TheMuteToggleStartsWithTheMasterGroup) {
    MakeSkinCatalogue();
    store().SetInt("AudioGroup.Master.Mute", 1); // loaded by the manager before the panel starts
    MakeAudio();
    Ui u = MakeInterface();
    EXPECT_TRUE(u.muteToggle->isOn());
}

} // namespace
