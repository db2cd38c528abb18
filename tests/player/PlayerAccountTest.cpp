// The player account: saved progress, the always-unlocked items, the score's path to the interface
// and the account list.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/GameWorld.h"

namespace {

using namespace game_world;

class PlayerAccountTest : public GameWorld {
protected:
    // Default skin 5, a Score skin 0, a free skin 7, a near-miss skin 8; misc items 100 and 101.
    void MakeStandardCatalogue() {
        // The first skin has id 5 and the skin with id 0 comes second, so the tests can tell "the
        // first skin" from "the skin with id 0".
        MakeCatalogue(
            {Skin(5, Currency::Score, 0), Skin(0, Currency::Score, 20), FreeSkin(7), Skin(8, Currency::ConsecutiveNearMisses, 7)},
            {Misc(100), Misc(101)});
    }
    // Returns a copy, so a set taken before a change keeps its old contents.
    std::unordered_set<std::int32_t> Unlocked() { return Account().unlockedItems; }
};

TEST_F(PlayerAccountTest, AStoreWithoutProgressLoadsAFreshAccount) {
    MakeStandardCatalogue();
    PlayerAccount& a = Account();
    // The store is still empty, so everything checked below comes from the fallback for a missing
    // key.
    a.Load();
    EXPECT_FALSE(a.TesterRibbonShown());
    EXPECT_FALSE(a.SoundMuted());
    EXPECT_EQ(a.BestScore(), 0);
    EXPECT_EQ(a.GamesPlayed(), 0);
    EXPECT_EQ(a.ConsecutiveNearMisses(), 0);
    EXPECT_EQ(a.Score(), 0);
    EXPECT_EQ(a.Multiplier(), 1);
    // The missing "SelectedSkin" reads as 0, and the catalogue has a skin 0 (not its first).
    EXPECT_EQ(a.SelectedSkin().id, 0);
    // Exactly the always-unlocked items: the first skin, every misc item, the skin without a
    // requirement.
    EXPECT_EQ(Unlocked(), (std::unordered_set<std::int32_t>{5, 100, 101, 7}));
}

// The skins newly within reach are one integer entry, a bit per skin id, written as soon as one
// is marked or cleared; a save without it has none, and bits of skins the catalogue does not
// have are not taken.
TEST_F(PlayerAccountTest, SkinsNewlyWithinReachAreKeptAsOneEntry) {
    MakeStandardCatalogue(); // skins 5, 0, 7, 8
    const SawSkinItem& zero = *PlayerItems::GetSawSkinItemById(0);
    const SawSkinItem& eight = *PlayerItems::GetSawSkinItemById(8);
    Account().Load();
    EXPECT_FALSE(Account().AnyNewlyWithinReach()) << "a save without the entry has no news";
    Account().MarkNewlyWithinReach(eight);
    Account().MarkNewlyWithinReach(zero);
    // Marking the same skin twice must leave its bit set. The entry is then 1 + 256 = 257, and
    // clearing skin 0 below brings it to 256.
    Account().MarkNewlyWithinReach(eight);
    EXPECT_EQ(store().GetInt("NewSkinsWithinReach", -9), (1 << 0) | (1 << 8)) << "written at once";
    Account().ClearNewlyWithinReach(zero);
    EXPECT_EQ(store().GetInt("NewSkinsWithinReach", -9), 1 << 8);

    struct Case {
        const char* name;
        std::int32_t stored;
        std::vector<std::int32_t> news;
    };
    // The expected ids stand in catalogue order (5, 0, 7, 8) and not in order of size, because the
    // loop below walks the catalogue. Bit 3 belongs to no skin, so the fourth case yields only 5.
    // The value -1 has all 32 bits set, and just the four known ones are taken.
    const Case cases[] = {
        {"none", 0, {}},
        {"one", 1 << 8, {8}},
        {"two", (1 << 0) | (1 << 7), {0, 7}},
        {"a skin that is not in the catalogue", (1 << 3) | (1 << 5), {5}},
        {"every bit", -1, {5, 0, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().SetInt("NewSkinsWithinReach", c.stored);
        // Drops the account of the previous case while the store stays, so the marks can only come
        // from the stored entry.
        PlayerController::Players().clear();
        PlayerAccount& a = Account();
        a.Load();
        std::vector<std::int32_t> news;
        for (const SawSkinItem& skin : PlayerItems::SawSkins())
            if (a.IsNewlyWithinReach(skin)) news.push_back(skin.id);
        EXPECT_EQ(news, c.news);
        EXPECT_EQ(a.AnyNewlyWithinReach(), !c.news.empty());
        a.Save();
        std::int32_t bits = 0;
        // Rebuilds the entry from the known skins only. In the last case that is 32 + 1 + 128 +
        // 256 = 417 and no longer -1, so saving also drops the bits of unknown skins.
        for (const std::int32_t id : c.news) bits |= 1 << id;
        EXPECT_EQ(store().GetInt("NewSkinsWithinReach", -9), bits) << "saved with the rest";
    }
}

TEST_F(PlayerAccountTest, WithoutASkinZeroAFreshAccountSelectsTheFirstSkin) {
    // The missing entry reads as id 0, which neither 4 nor 9 matches, so the choice falls back to
    // the first skin.
    MakeCatalogue({Skin(4, Currency::Score, 0), Skin(9, Currency::Score, 10)});
    Account().Load();
    EXPECT_EQ(Account().SelectedSkin().id, 4);
}

TEST_F(PlayerAccountTest, ConstructionAlreadyHoldsTheAlwaysUnlockedItems) {
    MakeStandardCatalogue();
    // Load was not called: the always-unlocked items are there as soon as the account exists.
    EXPECT_EQ(Unlocked(), (std::unordered_set<std::int32_t>{5, 100, 101, 7}));
    EXPECT_EQ(Account().SelectedSkin().id, 5); // nothing chosen yet: the first skin
}

TEST_F(PlayerAccountTest, StoredFlagsCountOnlyWhenExactlyOne) {
    MakeStandardCatalogue();
    struct Case {
        int stored;
        bool on;
    };
    // The same account is loaded again for each value, so the case of 2 also shows that a flag
    // switched on by 1 is switched off again.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        store().SetInt("TesterRibbonShown", c.stored);
        store().SetInt("SoundMuted", c.stored);
        store().SetInt("SawSkins0", c.stored);
        // Skins 0 and 8 are used because neither is always unlocked, so their state depends on the
        // stored flag alone.
        store().SetInt("SawSkins8", c.stored);
        Account().Load();
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        EXPECT_EQ(Account().TesterRibbonShown(), c.on);
        EXPECT_EQ(Account().SoundMuted(), c.on);
        EXPECT_EQ(Unlocked().contains(0), c.on);
        EXPECT_EQ(Unlocked().contains(8), c.on);
    }
}

TEST_F(PlayerAccountTest, NumbersAreTakenAsStored) {
    MakeStandardCatalogue();
    store().SetInt("BestScore", 42);
    store().SetInt("GamesPlayed", 9);
    store().SetInt("ConsecutiveNearMisses", 3);
    Account().Load();
    EXPECT_EQ(Account().BestScore(), 42);
    EXPECT_EQ(Account().GamesPlayed(), 9);
    EXPECT_EQ(Account().ConsecutiveNearMisses(), 3);
}

TEST_F(PlayerAccountTest, ALockedStoredSkinIsStillSelected) {
    MakeStandardCatalogue();
    store().SetInt("SelectedSkin", 8);
    // Selection and unlocking are stored apart, and loading does not check one against the other.
    store().SetInt("SawSkins8", 0);
    Account().Load();
    EXPECT_EQ(Account().SelectedSkin().id, 8);
    EXPECT_FALSE(Unlocked().contains(8));
}

TEST_F(PlayerAccountTest, AStoredSkinIdThatNoSkinHasFallsBackToTheFirstSkin) {
    MakeStandardCatalogue();
    // No skin has id 77. The fallback is the first skin, id 5, and not the skin with id 0 that a
    // missing entry would give.
    store().SetInt("SelectedSkin", 77);
    Account().Load();
    EXPECT_EQ(Account().SelectedSkin().id, 5);
}

TEST_F(PlayerAccountTest, LoadReplacesTheUnlockedSetAndRestoresTheAlwaysUnlocked) {
    MakeStandardCatalogue();
    // None of these three ids is in the store or always unlocked, so a load that merged instead of
    // replacing would keep them.
    Account().unlockedItems = {0, 8, 555};
    Account().Load();
    EXPECT_EQ(Unlocked(), (std::unordered_set<std::int32_t>{5, 100, 101, 7}));
    // Entries of ids no longer in the catalogue are neither read nor rewritten.
    store().SetInt("SawSkins555", 1);
    Account().Load();
    EXPECT_FALSE(Unlocked().contains(555));
    // Saving goes by the ids in the catalogue, so the stored progress of a removed skin stays as
    // it was.
    Account().Save();
    EXPECT_EQ(store().GetInt("SawSkins555", -9), 1);
}

TEST_F(PlayerAccountTest, SaveWritesEveryKeyAndZeroForLockedSkins) {
    MakeStandardCatalogue();
    PlayerAccount& a = Account();
    // The sound flag is not set in this test, so its entry below shows that untouched values are
    // written as well.
    a.SetTesterRibbonShown(true);
    a.SetBestScore(31);
    a.SetGamesPlayed(4);
    a.SetConsecutiveNearMisses(6);
    a.Save();
    // With the fallback -9, a key that was left out would not be mistaken for a stored 0.
    EXPECT_EQ(store().GetInt("TesterRibbonShown", -9), 1);
    EXPECT_EQ(store().GetInt("SoundMuted", -9), 0);
    EXPECT_EQ(store().GetInt("BestScore", -9), 31);
    EXPECT_EQ(store().GetInt("SelectedSkin", -9), 5); // none chosen: the first skin's id
    EXPECT_EQ(store().GetInt("GamesPlayed", -9), 4);
    EXPECT_EQ(store().GetInt("ConsecutiveNearMisses", -9), 6);
    EXPECT_EQ(store().GetInt("SawSkins5", -9), 1);
    EXPECT_EQ(store().GetInt("SawSkins0", -9), 0); // locked: written as 0, not left out
    EXPECT_EQ(store().GetInt("SawSkins7", -9), 1);
    EXPECT_EQ(store().GetInt("SawSkins8", -9), 0);
    EXPECT_EQ(store().GetInt("Misc100", -9), 1);
    EXPECT_EQ(store().GetInt("Misc101", -9), 1);
    // The score of the run and the multiplier are not stored.
    EXPECT_FALSE(store().HasKey("Score"));
    EXPECT_FALSE(store().HasKey("Multiplier"));
}

TEST_F(PlayerAccountTest, NegativeIdsAreStoredWithTheirSign) {
    // The key is the list's prefix followed by the id in decimal, so -3 gives "SawSkins-3" with
    // the minus sign kept.
    MakeCatalogue({Skin(-3, Currency::Score, 0)}, {Misc(-1)});
    Account().Save();
    EXPECT_EQ(store().GetInt("SawSkins-3", -9), 1);
    EXPECT_EQ(store().GetInt("Misc-1", -9), 1);
}

TEST_F(PlayerAccountTest, SavedProgressLoadsBackIntoAFreshAccount) {
    MakeStandardCatalogue();
    PlayerAccount& a = Account();
    a.SetBestScore(25);
    a.SetSelectedSkin(PlayerItems::GetSawSkinItemById(0));
    // Unlocking saves the whole account, so the best score and the selection set above are stored
    // without a call to Save.
    a.UnlockItem(*PlayerItems::GetSawSkinItemById(0)); // saves
    // The account behind a is gone after this, so only b is used from here on.
    PlayerController::Players().clear();
    PlayerAccount& b = Account();
    // A new account does not read the store by itself; the progress appears only after Load.
    EXPECT_EQ(b.BestScore(), 0);
    b.Load();
    EXPECT_EQ(b.BestScore(), 25);
    EXPECT_EQ(b.SelectedSkin().id, 0);
    EXPECT_TRUE(b.ItemIsUnlocked(*PlayerItems::GetSawSkinItemById(0)));
    EXPECT_FALSE(b.ItemIsUnlocked(*PlayerItems::GetSawSkinItemById(8)));
}

TEST_F(PlayerAccountTest, LockingTheDefaultSkinLastsUntilTheNextLoadAndSavesEitherWay) {
    MakeStandardCatalogue();
    const SawSkinItem& first = PlayerItems::SawSkins().front();
    const SawSkinItem& locked = *PlayerItems::GetSawSkinItemById(8);
    Account().LockItem(locked); // not unlocked: still saves
    EXPECT_EQ(store().GetInt("SawSkins8", -9), 0);
    EXPECT_TRUE(store().HasKey("BestScore"));

    // Even the first skin can be locked, and the 0 is written to the store.
    Account().LockItem(first);
    EXPECT_FALSE(Account().ItemIsUnlocked(first));
    EXPECT_EQ(store().GetInt("SawSkins5", -9), 0);
    // Loading adds the always-unlocked items again whatever the store says, so the 0 saved for
    // skin 5 does not last.
    Account().Load();
    EXPECT_TRUE(Account().ItemIsUnlocked(first));
}

TEST_F(PlayerAccountTest, SkinsAndMiscItemsShareOneIdSpace) {
    // The unlocked set holds bare ids and does not know which list they came from. Skin 100 costs
    // 1000, which this account has not reached, so the shared id is what unlocks it.
    MakeCatalogue({Skin(5, Currency::Score, 0), Skin(100, Currency::Score, 1000)}, {Misc(100)});
    // The misc item 100 is always unlocked, and with it the skin of the same id.
    EXPECT_TRUE(Account().ItemIsUnlocked(PlayerItems::SawSkins()[1]));
}

TEST_F(PlayerAccountTest, ABetterScoreBecomesTheBestAndPops) {
    MakeStandardCatalogue();
    // The interface has to exist before the first score is set; without it SetScore throws, as the
    // next test shows.
    ScoreUi ui = MakeScoreInterface();
    PlayerAccount& a = Account();
    a.SetBestScore(10);

    // The best score is already 10, so this also proves that the label is updated without a pop.
    a.SetScore(10); // equal is not better: SetScore
    EXPECT_EQ(a.Score(), 10);
    EXPECT_EQ(a.BestScore(), 10);
    EXPECT_EQ(ui.label->text(), "10");
    EXPECT_FALSE(Popped(ui));

    a.SetScore(11); // better: SetBestScore, which pops
    EXPECT_EQ(a.Score(), 11);
    EXPECT_EQ(a.BestScore(), 11);
    EXPECT_EQ(ui.label->text(), "11");
    EXPECT_TRUE(Popped(ui));
}

TEST_F(PlayerAccountTest, TheScoreNeedsTheInterfaceRoot) {
    // Only the catalogue is made. The score and the multiplier both report to the interface, and a
    // missing root is an error instead of being skipped.
    MakeStandardCatalogue();
    EXPECT_THROW(Account().SetScore(1), platform::MissingObjectError);
    EXPECT_THROW(Account().SetMultiplier(2), platform::MissingObjectError);
}

TEST_F(PlayerAccountTest, AccountsAreMadeForTheNextNumberOnly) {
    MakeStandardCatalogue();
    // The index operator works on the list that Players() returns, so accounts made through this
    // object show up there.
    PlayerController players;
    PlayerAccount& zero = players[0];
    EXPECT_EQ(&players[0], &zero);
    EXPECT_EQ(PlayerController::Players().size(), 1u);

    // The list holds one account, so 1 is the next free number and creates the second.
    PlayerAccount& one = players[1];
    EXPECT_NE(&one, &zero);
    EXPECT_EQ(PlayerController::Players().size(), 2u);

    // With two accounts the next number is 2. Index 3 would leave a gap, so it is refused and
    // nothing is added.
    EXPECT_THROW(players[3], std::out_of_range);
    EXPECT_EQ(PlayerController::Players().size(), 2u);
    // Accounts already handed out stay where they are.
    EXPECT_EQ(&players[0], &zero);
    // Growing the list must not move the accounts, because callers keep references to them. A
    // container that relocates its elements would break this.
    EXPECT_EQ(&players[1], &one);
}

TEST_F(PlayerAccountTest, ANegativeIndexIsRefusedWithItsNumber) {
    MakeStandardCatalogue();
    PlayerController players;
    for (int i : {-1, -42}) {
        try {
            // Reaching the next line means that nothing was thrown, which is reported as a failure
            // for that index.
            players[i];
            ADD_FAILURE() << "index " << i << " was accepted";
        } catch (const std::out_of_range& e) {
            // The message carries the refused number itself, so index -42 starts it with "-42".
            EXPECT_EQ(std::string(e.what()), std::to_string(i) + " is an invalid Player index. Specified value must be positive.");
        }
    }
    EXPECT_TRUE(PlayerController::Players().empty());
}

TEST_F(PlayerAccountTest, AnAccountNeedsACatalogueWithSkins) {
    // Without a catalogue the skin list itself is missing, which gives a different error from the
    // empty list below, where there is no first skin to fall back to.
    EXPECT_THROW(Account(), platform::MissingObjectError);
    MakeCatalogue({}, {});
    EXPECT_THROW(Account(), std::out_of_range);
    // An account that could not be built must not leave an entry behind, or index 0 would later
    // return a broken one.
    EXPECT_TRUE(PlayerController::Players().empty());
}

TEST_F(PlayerAccountTest, ASkinChosenFromAnEarlierCatalogueCountsAsNone) {
    PlayerItems& old = MakeCatalogue({Skin(1, Currency::Score, 0), Skin(2, Currency::Score, 0)});
    // The account is handed a skin that lives in the first catalogue, and that catalogue is
    // destroyed next.
    Account().SetSelectedSkin(&PlayerItems::SawSkins()[1]);
    scene().Destroy(old.gameObject());
    StepFrames(1); // released
    MakeCatalogue({Skin(3, Currency::Score, 0)});
    const SawSkinItem& selected = Account().SelectedSkin();
    // Compared by address: the account must return the new catalogue's first skin and not the
    // stale one it was given.
    EXPECT_EQ(&selected, &PlayerItems::SawSkins()[0]);
}

// What the account announces, in the order the listeners hear it.
struct AccountLog {
    // Lets Unlock read the store at the very moment it is told of the change.
    platform::PreferenceStore& store;
    std::vector<std::string> heard;
    void Score(std::int32_t v) { heard.push_back("score " + std::to_string(v)); }
    void Best(std::int32_t v) { heard.push_back("best " + std::to_string(v)); }
    void Multiplier(std::int32_t v) { heard.push_back("multiplier " + std::to_string(v)); }
    void Unlock(const PlenkLibrary::Player::PlayerItem& item, bool unlocked) {
        // The change is saved before it is announced.
        const std::string key = "SawSkins" + std::to_string(item.id);
        // The fallback -1 would show up in the text if the key had not been written yet, so
        // "unlock 0 saved 1" proves that the save came first.
        heard.push_back((unlocked ? "unlock " : "lock ") + std::to_string(item.id) + " saved " +
                        std::to_string(store.GetInt(key, -1)));
    }
};

TEST_F(PlayerAccountTest, TheAccountAnnouncesEachChangeToItsOwnListeners) {
    MakeStandardCatalogue();
    // The handlers are bound to the address of this local, so it must outlive the calls made
    // below.
    AccountLog log{store(), {}};
    // The lists are reached through the type and not through an account, so listeners can be added
    // before the account exists.
    PlayerAccount::ScoreEvents().push_back(PlayerAccount::ValueHandler::Bind<&AccountLog::Score>(&log));
    PlayerAccount::BestScoreEvents().push_back(PlayerAccount::ValueHandler::Bind<&AccountLog::Best>(&log));
    PlayerAccount::MultiplierEvents().push_back(PlayerAccount::ValueHandler::Bind<&AccountLog::Multiplier>(&log));
    PlayerAccount::UnlockEvents().push_back(PlayerAccount::UnlockHandler::Bind<&AccountLog::Unlock>(&log));
    PlayerAccount& a = Account();
    const SawSkinItem& skin = PlenkLibrary::Player::PlayerItems::SawSkins().at(1); // id 0, locked

    a.SetScore(3); // above the best: only the best hears
    a.SetScore(3); // equal: only the score
    a.SetScore(1); // below: only the score
    a.SetMultiplier(2);
    a.UnlockItem(skin);
    a.LockItem(skin);
    // A single log for all four lists makes the order across them visible. Each of the six calls
    // adds exactly one line, so a score above the best is not announced twice.
    EXPECT_EQ(log.heard,
              (std::vector<std::string>{"best 3", "score 3", "score 1", "multiplier 2", "unlock 0 saved 1", "lock 0 saved 0"}));
    // The later score of 1 does not lower the best.
    EXPECT_EQ(a.BestScore(), 3);
}

} // namespace
