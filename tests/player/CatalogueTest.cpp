// The catalogue and its skins: requirements, the unlock button's text and unlocking.
#include <gtest/gtest.h>

#include <string>

#include <fstream>

#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoader.h"
#include "player/PlayerTypes.h"
#include "support/GameWorld.h"
#include "support/TempDir.h"

namespace {

using namespace game_world;

class CatalogueTest : public GameWorld {};

// Score tips print the cost in its short form and change to an exponent at both ends: 0.0001 stays
// plain but 0.00001 becomes 1E-05, and a number of 15 digits is written out while 1e15 becomes
// 1E+15. A near-miss tip hides its number, so a cost of 7 still gives "!".
TEST_F(CatalogueTest, PurchaseTipsByKind) {
    struct Case {
        Currency currency;
        double cost;
        const char* tip;
    };
    const Case cases[] = {
        {Currency::Score, 50, "50 SCORE"},
        {Currency::Score, 12.5, "12.5 SCORE"},
        {Currency::Score, 100, "100 SCORE"},
        {Currency::Score, 0.1, "0.1 SCORE"},
        {Currency::Score, 0.0001, "0.0001 SCORE"},
        {Currency::Score, 0.00001, "1E-05 SCORE"},
        {Currency::Score, 123456789012345.0, "123456789012345 SCORE"},
        {Currency::Score, 1e15, "1E+15 SCORE"},
        {Currency::Score, -2.5, "-2.5 SCORE"},
        {Currency::Score, 0, "0 SCORE"},
        {Currency::ConsecutiveNearMisses, 7, "!"},
        {static_cast<Currency>(1), 50, ""},
    };
    // The currency made from the number 1 gives an empty tip although its cost is 50. The cost is
    // added to a failure message to show which row it was.
    for (const Case& c : cases) EXPECT_EQ(Skin(1, c.currency, c.cost).GetPurchaseTip(), c.tip) << c.cost;
}

TEST_F(CatalogueTest, RequirementsAreThresholdsOnTheAccount) {
    MakeCatalogue(
        {Skin(0, Currency::Score, 0), Skin(1, Currency::Score, 50), Skin(2, Currency::ConsecutiveNearMisses, 7), FreeSkin(3)});
    const auto& skins = PlayerItems::SawSkins();
    PlayerAccount& a = Account();

    // The threshold is inclusive: with a cost of 50, a best score of 49 is too low and 50 is
    // enough.
    a.SetBestScore(49);
    EXPECT_FALSE(skins[1].PlayerCanPurchase(0));
    a.SetBestScore(50);
    EXPECT_TRUE(skins[1].PlayerCanPurchase(0));

    // This skin is measured against the near misses and not the score: the best score is already
    // 50 here, and 6 near misses still fail a cost of 7.
    a.SetConsecutiveNearMisses(6);
    EXPECT_FALSE(skins[2].PlayerCanPurchase(0));
    a.SetConsecutiveNearMisses(7);
    EXPECT_TRUE(skins[2].PlayerCanPurchase(0));
    EXPECT_EQ(skins[2].GetPurchaseTip(), "!");

    EXPECT_TRUE(skins[3].PlayerCanPurchase(0));
}

TEST_F(CatalogueTest, ASkinWithoutARequirementIsUnlockedFromTheStart) {
    MakeCatalogue({Skin(0, Currency::Score, 0), FreeSkin(3)});
    // Taken from the second place on purpose. The first skin is unlocked in any case, so only a
    // later one shows that the absent requirement is what unlocks it.
    const SawSkinItem& free = PlayerItems::SawSkins()[1];
    EXPECT_TRUE(Account().ItemIsUnlocked(free));
    EXPECT_EQ(free.GetPurchaseTip(), "");
    // Purchasing something already unlocked counts as success.
    EXPECT_TRUE(free.PurchaseForPlayer(0));
}

TEST_F(CatalogueTest, PurchasingAnUnlockedSkinSavesNothing) {
    MakeCatalogue({Skin(0, Currency::Score, 0), Skin(1, Currency::Score, 50)});
    const SawSkinItem& first = PlayerItems::SawSkins()[0];
    EXPECT_TRUE(first.PurchaseForPlayer(0));
    // A save would write the whole account, so the absence of this key shows that no save took
    // place at all.
    EXPECT_FALSE(store().HasKey("BestScore"));
    EXPECT_FALSE(store().HasKey("SawSkins0"));
}

TEST_F(CatalogueTest, PurchasingALockedSkinBelowItsCostChangesNothing) {
    MakeCatalogue({Skin(0, Currency::Score, 0), Skin(1, Currency::Score, 50)});
    const SawSkinItem& skin = PlayerItems::SawSkins()[1];
    Account().SetBestScore(49);
    // A copy, so that the comparison after the attempt is against the old contents.
    const auto before = Account().unlockedItems;
    EXPECT_FALSE(skin.PurchaseForPlayer(0));
    EXPECT_EQ(Account().unlockedItems, before);
    EXPECT_FALSE(store().HasKey("SawSkins1"));
}

TEST_F(CatalogueTest, PurchasingUnlocksSavesAndSpendsNothing) {
    MakeCatalogue({Skin(0, Currency::Score, 0), Skin(1, Currency::Score, 50), Skin(2, Currency::ConsecutiveNearMisses, 7)});
    const auto& skins = PlayerItems::SawSkins();
    Account().SetBestScore(50);
    // Above the cost of 7, so that a purchase that subtracted its cost would show up as 2.
    Account().SetConsecutiveNearMisses(9);

    EXPECT_TRUE(skins[1].PurchaseForPlayer(0));
    EXPECT_TRUE(Account().ItemIsUnlocked(skins[1]));
    // The fallback -9 is not a value the account writes here, so a missing key cannot pass for a
    // stored one.
    EXPECT_EQ(store().GetInt("SawSkins1", -9), 1);
    // The cost is a threshold and not a price: the best score is left untouched.
    EXPECT_EQ(Account().BestScore(), 50);

    EXPECT_TRUE(skins[2].PurchaseForPlayer(0));
    EXPECT_EQ(store().GetInt("SawSkins2", -9), 1);
    EXPECT_EQ(Account().ConsecutiveNearMisses(), 9);
}

TEST_F(CatalogueTest, LookUpsById) {
    // Two skins share the id 6 and differ in cost, which tells the test which of them the lookup
    // returned.
    MakeCatalogue({Skin(4, Currency::Score, 0), Skin(6, Currency::Score, 1), Skin(6, Currency::Score, 2)});
    ASSERT_NE(PlayerItems::GetSawSkinItemById(6), nullptr);
    EXPECT_EQ(PlayerItems::GetSawSkinItemById(6)->cost, 1); // the first with that id
    EXPECT_EQ(PlayerItems::GetSawSkinItemById(5), nullptr);
    // The catalogue's own lists are private: the gathered item list stays empty.
    EXPECT_TRUE(PlayerItems::Items().empty());
    // This lookup goes through the gathered list, so it does not find id 4 although a skin has it.
    EXPECT_EQ(PlayerItems::GetItemById(4), nullptr);
}

// No catalogue is made in this test. Instance() answers null, while the lists and the lookup throw
// instead of behaving as if they were empty.
TEST_F(CatalogueTest, WithoutACatalogueTheListsAreMissing) {
    EXPECT_EQ(PlayerItems::Instance(), nullptr);
    EXPECT_THROW(PlayerItems::SawSkins(), platform::MissingObjectError);
    EXPECT_THROW(PlayerItems::Misc(), platform::MissingObjectError);
    EXPECT_THROW(PlayerItems::Items(), platform::MissingObjectError);
    EXPECT_THROW(PlayerItems::GetSawSkinItemById(0), platform::MissingObjectError);
}

TEST_F(CatalogueTest, ASecondCatalogueLeavesTheFirstInCharge) {
    // The reference is kept so that the instance can be compared by address after the second
    // catalogue has loaded.
    PlayerItems& first = MakeCatalogue({Skin(1, Currency::Score, 0)});
    LoadCatalogue({Skin(2, Currency::Score, 0)});
    EXPECT_EQ(PlayerItems::Instance(), &first);
    EXPECT_EQ(PlayerItems::SawSkins().front().id, 1);
}

TEST_F(CatalogueTest, SceneFilesFindTheCatalogueTypes) {
    RegisterPlayerTypes();
    // These strings are the names that scene files use, so renaming a type or one of the fields
    // below breaks authored content.
    for (const char* name : {"PlayerItems", "PlayerItem", "SawSkinItem", "Currency", "SawSkin"})
        EXPECT_NE(platform::TypeRegistry::Get().Find(name), nullptr) << name;
    const platform::TypeInfo& skin = platform::TypeOf<SawSkinItem>();
    EXPECT_TRUE(skin.Is(platform::TypeFlag::Serializable));
    for (const char* field : {"id", "name", "cost", "currency", "type", "templateObject", "sprite", "secret"}) {
        const platform::MemberInfo* m = skin.FindMember(field);
        // Ends the test before the null pointer would be read on the next line.
        ASSERT_NE(m, nullptr) << field;
        EXPECT_TRUE(m->serialized) << field;
    }
    const platform::TypeInfo& catalogue = platform::TypeOf<PlayerItems>();
    EXPECT_TRUE(catalogue.FindMember("sawSkins")->serialized);
    EXPECT_TRUE(catalogue.FindMember("misc")->serialized);
}

// The catalogue as the scene authors it: a template file with the two lists.
class CatalogueFileTest : public CatalogueTest {
protected:
    void SetUp() override {
        // The base goes first, so the world exists before the types and the asset root are set.
        CatalogueTest::SetUp();
        RegisterPlayerTypes();
        platform::AssetDatabase::Get().SetRoot(assets_.path());
        platform::RegisterSceneAssetKinds();
    }
    void TearDown() override {
        // The world goes before the assets are cleared. The database is shared by the whole
        // process, so its default root is put back for the tests that follow.
        CatalogueTest::TearDown();
        platform::AssetDatabase::Get().Clear();
        platform::AssetDatabase::Get().SetRoot(platform::AssetDatabase::DefaultRoot());
    }
    void Write(const std::string& relative, const std::string& text) {
        // The relative path may contain folders that do not exist yet, such as templates/.
        std::filesystem::create_directories((assets_.path() / relative).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be loaded straight away.
        std::ofstream(assets_.path() / relative) << text;
    }
    TempDir assets_{"zintor-catalogue"};
};

TEST_F(CatalogueFileTest, TheSceneAuthorsTheSkinsAndTheMiscItems) {
    // The golden skin refers to this template by name, so it has to be there when the catalogue is
    // loaded.
    Write("templates/SawGolden.yaml", "name: SawGolden\n");
    // The first skin leaves out the template, the sprite and the secret flag, while the second
    // sets every field. Its cost of 12.5 would show a loss of the fraction, and ~ is YAML's null.
    Write("templates/Catalogue.yaml", R"(components:
  - type: PlayerItems
    sawSkins:
      - {id: 0, name: Normal, cost: 0, currency: Score, type: Normal}
      - id: 4
        name: Golden
        cost: 12.5
        currency: ConsecutiveNearMisses
        type: Golden
        templateObject: {template: SawGolden}
        sprite: ~
        secret: true
    misc:
      - {id: 100, name: Tester ribbon}
)");
    // Loading only yields the template. The catalogue becomes the current instance once a clone of
    // it is in the scene.
    scene().Clone(platform::LoadTemplate("Catalogue"));
    const auto& skins = PlayerItems::SawSkins();
    // Ends the test on a wrong size, before the second element is read.
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[1].id, 4);
    EXPECT_EQ(skins[1].name, "Golden");
    EXPECT_EQ(skins[1].cost, 12.5);
    EXPECT_EQ(skins[1].currency, Currency::ConsecutiveNearMisses);
    EXPECT_EQ(skins[1].type, SawSkin::Golden);
    ASSERT_NE(skins[1].templateObject, nullptr);
    EXPECT_EQ(skins[1].templateObject->name, "SawGolden");
    EXPECT_EQ(skins[1].sprite, nullptr);
    EXPECT_TRUE(skins[1].secret);
    ASSERT_EQ(PlayerItems::Misc().size(), 1u);
    EXPECT_EQ(PlayerItems::Misc()[0].name, "Tester ribbon");
    // Misc items need no purchase, as the account unlocks them by itself.
    EXPECT_TRUE(Account().ItemIsUnlocked(PlayerItems::Misc()[0]));
}

} // namespace
