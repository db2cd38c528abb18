// The saw: swings, cuts, coins and double hits, near misses and the record, and its death.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "library/Extensions/RandomExt.h"
#include "library/Puppeteer/ScaleGlow.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Vibration.h"
#include "support/GameWorld.h"

namespace {

using game_world::PlayWorld;

// A run begun by the controller with the saw at the top of its track, (0, 0.5); the column is
// cleared at once, so the blocks a test places are the only ones.
class SawTest : public PlayWorld {
protected:
    void SetUp() override {
        PlayWorld::SetUp();
        BuildController({0.f, 0.f, 0.f});
        StepFrames(1);
        controller->Begin();
        spawner->End();
        saw = controller->saw.get();
    }

    SawMoveAndRotate& Motion() { return *saw->GetComponent<SawMoveAndRotate>(); }
    platform::Collider2D& ColliderOf(StickBlock& b) { return *b.GetComponent<platform::BoxCollider2D>(); }
    // A block that falls at `speed` on its own setting.
    void Fall(StickBlock& b, float speed) {
        auto setting = std::make_shared<PlenkLibrary::Movement::Vector3andSpace>();
        setting->value = {0.f, -speed, 0.f};
        setting->space = platform::Space::World;
        b.AutoMove()->moveUnitsPerSecond = setting;
    }
    // A steel block that passes the saw's outer circle, reported as the physics would report it
    // when it never reaches the inner circle.
    void NearMiss() {
        StickBlock& steel = LoneBlock(StickMaterial::Steel, {2.f, 3.f, 0.f});
        saw->OnTriggerEnter(ColliderOf(steel));
        saw->OnTriggerExit(ColliderOf(steel));
        scene().Destroy(steel.gameObject());
    }
    // Popups with this text and colour (the fade changes only the alpha).
    int PopupsLike(const char* text, platform::Color color) {
        const auto all = Popups();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Popup& p) {
            return p.text == text && p.color.r == color.r && p.color.g == color.g && p.color.b == color.b;
        }));
    }
    int Faces() {
        int n = 0;
        for (const char* f : {":O", "X:", "D:", ":D"}) n += PopupsLike(f, platform::Color::Black());
        return n;
    }
    void PlaceSaw(float x) {
        saw->transform().SetPosition({x, 0.f, 0.f});
        // Puts it back on its track without moving it along (a zero step).
        const glm::vec2 keep = Motion().movePerSecond;
        Motion().movePerSecond = {0.f, 0.f};
        Motion().OnUpdate();
        Motion().movePerSecond = keep;
    }

    Saw* saw = nullptr;
};

TEST_F(SawTest, StandsStillUntilTheFirstSwing) {
    EXPECT_FALSE(Motion().enabled());
    EXPECT_EQ(saw->LastSwingTime(), 0.f);
    const glm::vec3 at = saw->transform().position();
    StepFrames(10);
    EXPECT_EQ(saw->transform().position(), at);
    ASSERT_TRUE(saw->BorderCollider().alive());
    EXPECT_TRUE(saw->BorderCollider()->isTrigger());
    EXPECT_FLOAT_EQ(saw->BorderCollider()->radius(), 0.4f) << "0.8 of the main circle";
}

TEST_F(SawTest, EachSwingReversesTheDirectionAtTheSameSpeed) {
    StepFrames(3);
    controller->Swing();
    EXPECT_TRUE(Motion().enabled());
    EXPECT_EQ(Motion().movePerSecond, glm::vec2(1.f, 3.f));
    EXPECT_EQ(saw->LastSwingTime(), platform::Time::physicsTime());
    EXPECT_GT(saw->LastSwingTime(), 0.f);
    EXPECT_EQ(Playing(art().swing.get()), 1);
    StepFrames(1);
    EXPECT_GT(saw->transform().position().x, 0.f) << "towards +x";

    PlaceSaw(0.f);
    controller->Swing();
    EXPECT_EQ(Motion().movePerSecond, glm::vec2(-1.f, -3.f));
    PlaceSaw(0.f);
    controller->Swing();
    EXPECT_EQ(Motion().movePerSecond, glm::vec2(1.f, 3.f));
    EXPECT_EQ(Playing(art().swing.get()), 3);
}

TEST_F(SawTest, ASwingWhileClimbingIsIgnoredEntirely) {
    controller->Swing(); // +x
    NearMiss();
    controller->Swing(); // -x; the near miss keeps the streak
    ASSERT_EQ(saw->ConsecutiveNearMisses(), 1);
    StepFrames(2);
    PlaceSaw(2.f); // moving -x from the right: up towards the middle
    ASSERT_GT(Motion().CurrentMovePerSecond().y, 0.f);
    const float lastSwing = saw->LastSwingTime();
    const int swings = Playing(art().swing.get());

    controller->Swing();
    EXPECT_EQ(Motion().movePerSecond, glm::vec2(-1.f, -3.f)) << "no reversal";
    EXPECT_EQ(saw->ConsecutiveNearMisses(), 1) << "no streak reset, though no near miss came since the last swing";
    EXPECT_EQ(saw->LastSwingTime(), lastSwing);
    EXPECT_EQ(Playing(art().swing.get()), swings) << "no sound";
}

// The ignored tap is acknowledged: the interface's soft cue plays and the picture wobbles sideways
// for a moment and comes back, while the rule stays as it was and neither shared random sequence
// is drawn from (a seeded run goes on as without the tap). A counted swing has no such cue.
TEST_F(SawTest, AnIgnoredTapIsAcknowledgedWithASoundAndAWobbleAndNothingElse) {
    controller->Swing(); // +x
    controller->Swing(); // -x
    StepFrames(2);
    PlaceSaw(2.f); // climbing towards the middle
    ASSERT_GT(Motion().CurrentMovePerSecond().y, 0.f);
    platform::Transform& picture = saw->SpriteObject->transform();
    const glm::vec3 rest = picture.localPosition();
    const float lastSwing = saw->LastSwingTime();
    const glm::vec2 move = Motion().movePerSecond;
    const int swings = Playing(art().swing.get());
    ASSERT_EQ(Playing(art().ignoredTap.get()), 0);

    // Both generators, seeded, then drawn from right after the tap.
    platform::Random::InitState(77);
    PlenkLibrary::Extensions::RandomExt::Seed(77);
    controller->Swing();
    const std::uint32_t platformDraw = platform::Random::NextUInt();
    const float libraryDraw = PlenkLibrary::Extensions::RandomExt::Next();
    platform::Random::InitState(77);
    PlenkLibrary::Extensions::RandomExt::Seed(77);
    EXPECT_EQ(platformDraw, platform::Random::NextUInt()) << "the platform's sequence is untouched";
    EXPECT_EQ(libraryDraw, PlenkLibrary::Extensions::RandomExt::Next()) << "the library's sequence is untouched";

    EXPECT_EQ(Playing(art().ignoredTap.get()), 1);
    AudioManager& audio = *AudioManager::Instance();
    for (const auto& s : audio.Sources().allObjects) {
        if (s.alive() && s->clip == art().ignoredTap.get() && s->IsPlaying()) {
            EXPECT_EQ(s->outputAudioMixerGroup, audio.EffectsMixerGroup()) << "with the interface's sounds";
        }
    }
    EXPECT_EQ(Playing(art().swing.get()), swings);
    EXPECT_EQ(Motion().movePerSecond, move) << "no reversal";
    EXPECT_EQ(saw->LastSwingTime(), lastSwing);
    ASSERT_TRUE(saw->Wobbling());

    // Sideways only, within its amplitude, and back at its place once over.
    float widest = 0.f;
    int frames = 0;
    while (saw->Wobbling() && frames < 60) {
        StepFrames(1);
        ++frames;
        const glm::vec3 d = picture.localPosition() - rest;
        EXPECT_EQ(d.y, 0.f);
        EXPECT_EQ(d.z, 0.f);
        widest = std::max(widest, std::fabs(d.x));
    }
    EXPECT_GT(widest, Saw::kWobbleAmplitude * 0.3f) << "it shows";
    EXPECT_LE(widest, Saw::kWobbleAmplitude);
    EXPECT_NEAR(frames / 60.f, Saw::kWobbleSeconds, 2.f / 60.f);
    EXPECT_EQ(picture.localPosition(), rest);

    // A counted swing does not wobble.
    PlaceSaw(-2.f); // heading outwards to the left
    ASSERT_LT(Motion().CurrentMovePerSecond().y, 0.f);
    controller->Swing();
    EXPECT_FALSE(saw->Wobbling());
    EXPECT_EQ(Playing(art().ignoredTap.get()), 1) << "no second cue";
}

TEST_F(SawTest, ANearMissRaisesTheStreakWhichSurvivesOneSwing) {
    // A steel block falls past the saw, overlapping the outer circle (to x = 0.5) but not the
    // inner one (to x = 0.4).
    StickBlock& steel = LoneBlock(StickMaterial::Steel, {0.65f, 3.f, 0.f});
    Fall(steel, 5.f);
    for (int frame = 0; frame < 100 && saw->ConsecutiveNearMisses() == 0; ++frame) StepFrames(1);
    ASSERT_FALSE(saw->Dead());
    ASSERT_EQ(saw->ConsecutiveNearMisses(), 1);
    EXPECT_LT(steel.transform().position().y, 0.5f) << "counted when the block has passed";
    EXPECT_EQ(Account().ConsecutiveNearMisses(), 1) << "a new record";
    EXPECT_EQ(Playing(art().nearMiss.get()), 1);
    const auto popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(Faces(), 1) << popups[0].text;
    EXPECT_EQ(popups[0].fontSize, 5.f);

    controller->Swing();
    EXPECT_EQ(saw->ConsecutiveNearMisses(), 1) << "a near miss came since the last swing";
    PlaceSaw(0.f);
    controller->Swing();
    EXPECT_EQ(saw->ConsecutiveNearMisses(), 0) << "two swings with no near miss between them";
    EXPECT_EQ(Account().ConsecutiveNearMisses(), 1) << "the record stays";
}

TEST_F(SawTest, TheEndOfAContactWithoutTheFlagCountsNothing) {
    StickBlock& steel = LoneBlock(StickMaterial::Steel, {2.f, 3.f, 0.f});
    StickBlock& wood = LoneBlock(StickMaterial::Wooden, {-2.f, 3.f, 0.f});
    saw->OnTriggerExit(ColliderOf(steel)); // no flag yet
    saw->OnTriggerEnter(ColliderOf(steel));
    saw->OnTriggerExit(ColliderOf(wood)); // not steel: the flag stays
    EXPECT_EQ(saw->ConsecutiveNearMisses(), 0);
    saw->OnTriggerExit(ColliderOf(steel));
    saw->OnTriggerExit(ColliderOf(steel)); // the first end cleared the flag
    EXPECT_EQ(saw->ConsecutiveNearMisses(), 1);
}

TEST_F(SawTest, SteelOnTheInnerCircleAtTheFirstReportKillsAtOnce) {
    const glm::vec3 at = saw->transform().position();
    saw->transform().SetLocalScale({2.f, 2.f, 1.f});
    const platform::Ref<Saw> ref = controller->saw;
    LoneBlock(StickMaterial::Steel, at);
    StepPhysics(1);
    EXPECT_FALSE(ref.alive()) << "the saw is destroyed";
    EXPECT_EQ(Playing(art().nearMiss.get()), 0) << "no near miss";
    EXPECT_EQ(Faces(), 0);
    EXPECT_EQ(Playing(art().steelImpact.get()), 1);
    EXPECT_TRUE(spawner->Paused());

    ASSERT_EQ(AliveNamed("SawDeath"), 1);
    const platform::SceneObject& remains = *scene().Find("SawDeath");
    EXPECT_EQ(remains.transform().position(), at);
    EXPECT_EQ(remains.transform().localScale(), glm::vec3(2.f, 2.f, 1.f)) << "the saw's scale";
    EXPECT_EQ(PopupsLike("X", platform::Color::Red()), 1);
    const auto popups = Popups();
    EXPECT_NEAR(popups[0].position.x, at.x, 1e-4f);
    EXPECT_NEAR(popups[0].position.y, at.y, 1e-4f);
    EXPECT_EQ(popups[0].fontSize, 8.f);

    EXPECT_TRUE(gui->DisableInput());
    EXPECT_TRUE(blocker->activeSelf());
    StepFrames(1);
    EXPECT_FALSE(gui->DisableInput()) << "the input comes back one frame after the death";
}

// Where the device can vibrate, a cut is a tick, a near miss a double tap and the death a long
// rumble, each distinct; nothing buzzes once the player has switched vibration off.
TEST_F(SawTest, CutsNearMissesAndTheDeathBuzzUnlessVibrationIsOff) {
    std::vector<std::vector<int>> buzzes;
    platform::Vibration::UseDevice([&](std::span<const int> p) { buzzes.emplace_back(p.begin(), p.end()); });
    struct VibrationOff {
        ~VibrationOff() { platform::Vibration::UseDevice({}); }
    } restore;
    const auto play = [&] {
        buzzes.clear();
        StickBlock& wood = LoneBlock(StickMaterial::Wooden, saw->transform().position() + glm::vec3(0.f, 0.1f, 0.f));
        StepPhysics(1);
        scene().Destroy(wood.gameObject());
        StepFrames(1);
        NearMiss();
        saw->Kill();
    };
    play();
    ASSERT_EQ(buzzes.size(), 3u) << "a cut, a near miss, the death";
    EXPECT_LE(buzzes[0].size(), 1u) << "the cut is a single buzz";
    EXPECT_GE(buzzes[1].size(), 3u) << "the near miss buzzes more than once";
    const auto total = [](const std::vector<int>& p) {
        int on = 0;
        for (std::size_t i = 0; i < p.size(); i += 2) on += p[i];
        return on;
    };
    EXPECT_GT(total(buzzes[2]), 2 * std::max(total(buzzes[0]), total(buzzes[1]))) << "the death buzzes longest";
    EXPECT_NE(buzzes[0], buzzes[1]);

    // Off: a new run buzzes nothing.
    Account().SetVibrationOn(false);
    StepFrames(40);
    controller->Begin();
    spawner->End();
    saw = controller->saw.get();
    ASSERT_NE(saw, nullptr);
    play();
    EXPECT_TRUE(buzzes.empty()) << buzzes.size() << " buzzes with vibration off";
}

TEST_F(SawTest, KillTwiceCountsOnce) {
    Saw& s = *saw;
    s.Kill();
    s.Kill();
    EXPECT_EQ(AliveNamed("SawDeath"), 1);
    EXPECT_EQ(PopupsLike("X", platform::Color::Red()), 1);
    EXPECT_EQ(Playing(art().steelImpact.get()), 1);
    EXPECT_EQ(Account().GamesPlayed(), 1);
}

TEST_F(SawTest, AWoodenBlockReportedByBothCirclesScoresOnceWithOneCoin) {
    StickBlock& wood = LoneBlock(StickMaterial::Wooden, saw->transform().position() + glm::vec3(0.f, 0.1f, 0.f));
    StepPhysics(1);
    EXPECT_EQ(Account().Score(), 1);
    EXPECT_EQ(saw->ConsecutiveCoins().size(), 1u);
    EXPECT_EQ(AliveNamed("Coin"), 2) << "one reward: its root and its visible coin";
    EXPECT_TRUE(wood.IsHit());
    EXPECT_EQ(Playing(art().woodImpact.get()), 1);
    EXPECT_EQ(scoreValue->GetComponent<platform::UIText>()->text(), "1");

    const CoinParent& coin = *saw->ConsecutiveCoins()[0];
    EXPECT_EQ(&coin.transform().parent()->gameObject(), &wood.gameObject()) << "it moves and goes with the block";
    const glm::vec3 c = coin.transform().position();
    const glm::vec3 w = wood.transform().position();
    EXPECT_FLOAT_EQ(c.y, w.y - 0.5f);
    EXPECT_EQ(coin.transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f));
}

TEST_F(SawTest, TwoCutsBetweenSwingsMakeOneDoubleHitInTheOrderEarned) {
    controller->Swing();
    auto state = [](const CoinParent& c) {
        const auto* s = c.coin->GetComponent<platform::Animator>()->currentState();
        return s ? s->name : std::string("none");
    };
    // Level coins: the first one earned moves up.
    StickBlock& a = LoneBlock(StickMaterial::Wooden, {-2.f, 2.f, 0.f});
    StickBlock& b = LoneBlock(StickMaterial::Wooden, {2.f, 2.f, 0.f});
    StickBlock& c = LoneBlock(StickMaterial::Wooden, {2.f, -2.f, 0.f});
    saw->OnTriggerEnter(ColliderOf(a));
    ASSERT_EQ(saw->ConsecutiveCoins().size(), 1u);
    EXPECT_EQ(state(*saw->ConsecutiveCoins()[0]), "none");
    saw->OnTriggerEnter(ColliderOf(b));
    ASSERT_EQ(saw->ConsecutiveCoins().size(), 2u);
    const CoinParent& first = *saw->ConsecutiveCoins()[0];
    const CoinParent& second = *saw->ConsecutiveCoins()[1];
    EXPECT_EQ(state(first), "CoinMoveUpStart");
    EXPECT_EQ(state(second), "CoinMoveDownStart");
    StepFrames(3);
    const float firstTime = first.coin->GetComponent<platform::Animator>()->currentTime();

    saw->OnTriggerEnter(ColliderOf(c));
    ASSERT_EQ(saw->ConsecutiveCoins().size(), 3u) << "a third coin";
    EXPECT_EQ(state(*saw->ConsecutiveCoins()[2]), "none") << "but no further double hit";
    EXPECT_EQ(first.coin->GetComponent<platform::Animator>()->currentTime(), firstTime) << "nor a restart";
    EXPECT_EQ(Account().Score(), 3);

    PlaceSaw(0.f);
    controller->Swing();
    EXPECT_TRUE(saw->ConsecutiveCoins().empty()) << "a swing starts the count again";
}

TEST_F(SawTest, ANewRecordAtTheSixthSkinsCostIsCelebratedOnce) {
    // The sixth skin costs a record of 3.
    NearMiss();
    NearMiss();
    EXPECT_EQ(PopupsLike(":O", platform::Color::Red()), 0);
    NearMiss();
    EXPECT_EQ(Account().ConsecutiveNearMisses(), 3);
    EXPECT_EQ(PopupsLike(":O", platform::Color::Red()), 10);
    EXPECT_EQ(Faces(), 3) << "each near miss keeps its own face";
    NearMiss();
    EXPECT_EQ(PopupsLike(":O", platform::Color::Red()), 10) << "4 is a record, but not the cost";

    // The next run reaches 3 again without beating the record of 4.
    controller->Begin();
    spawner->End();
    saw = controller->saw.get();
    StepSeconds(1.5); // the popups of the first run are gone
    ASSERT_EQ(Popups().size(), 0u);
    for (int i = 0; i < 3; ++i) NearMiss();
    EXPECT_EQ(saw->ConsecutiveNearMisses(), 3);
    EXPECT_EQ(PopupsLike(":O", platform::Color::Red()), 0);
    EXPECT_EQ(Account().ConsecutiveNearMisses(), 4);
}

TEST_F(SawTest, ACatalogueWithoutASixthSkinFailsAtTheFirstRecord) {
    auto* skins = platform::TypeOf<PlenkLibrary::Player::PlayerItems>()
                      .FindMember("sawSkins")
                      ->getter(static_cast<void*>(catalogue))
                      .AsPtr<std::vector<PlenkLibrary::SawSkinItem>>();
    skins->resize(5);
    EXPECT_THROW(NearMiss(), std::out_of_range);
}

TEST_F(SawTest, LargestExtentIsHalfThePictureTimesTheScale) {
    EXPECT_FLOAT_EQ(saw->GetMaximumRadius(), 0.5f);
    saw->transform().SetLocalScale({1.f, 3.f, 1.f});
    EXPECT_FLOAT_EQ(saw->GetMaximumRadius(), 1.5f);
}

// The remains of a dead saw: pieces pushed towards the middle, the root gone with its last piece.
TEST_F(SawTest, ThePiecesFlyTowardsTheMiddleAndTheRootFollowsTheLastOne) {
    PlaceSaw(-2.f);
    saw->transform().SetPosition({-2.f, -1.f, 0.f});
    saw->Kill();
    const platform::Ref<platform::SceneObject> remains = scene().Find("SawDeath");
    StepPhysics(2);
    auto* left = remains->transform().Find("PieceLeft");
    auto* right = remains->transform().Find("PieceRight");
    ASSERT_TRUE(left && right);
    // Both pieces are left of the middle and below it: pushed right and up.
    for (auto* p : {left, right}) {
        const glm::vec2 v = p->gameObject().GetComponent<platform::RigidBody2D>()->velocity();
        EXPECT_GE(v.x, 0.f) << p->gameObject().name();
        EXPECT_GT(v.y, 0.f) << p->gameObject().name();
    }
    left->gameObject().GetComponent<SawPart>()->Kill();
    StepPhysics(1);
    EXPECT_TRUE(remains.alive());
    right->gameObject().GetComponent<SawPart>()->Kill();
    StepPhysics(1);
    EXPECT_FALSE(remains.alive());
}

// A tap ignored while the saw climbs leaves the coin count alone: the next cut still makes the
// double hit with the coin earned before it.
TEST_F(SawTest, ASwingIgnoredWhileClimbingKeepsTheCoinsForTheDoubleHit) {
    controller->Swing();
    StickBlock& a = LoneBlock(StickMaterial::Wooden, {-2.f, 2.f, 0.f});
    StickBlock& b = LoneBlock(StickMaterial::Wooden, {2.f, 2.f, 0.f});
    saw->OnTriggerEnter(ColliderOf(a));
    ASSERT_EQ(saw->ConsecutiveCoins().size(), 1u);
    controller->Swing(); // -x
    ASSERT_TRUE(saw->ConsecutiveCoins().empty()) << "a counted swing clears the coins";
    saw->OnTriggerEnter(ColliderOf(b));
    ASSERT_EQ(saw->ConsecutiveCoins().size(), 1u);
    StepFrames(2);
    PlaceSaw(2.f); // moving -x from the right: climbing
    ASSERT_GT(Motion().CurrentMovePerSecond().y, 0.f);
    controller->Swing();
    EXPECT_EQ(saw->ConsecutiveCoins().size(), 1u) << "the ignored swing clears nothing";
    StickBlock& c = LoneBlock(StickMaterial::Wooden, {2.f, -2.f, 0.f});
    saw->OnTriggerEnter(ColliderOf(c));
    ASSERT_EQ(saw->ConsecutiveCoins().size(), 2u);
    const auto* s = saw->ConsecutiveCoins()[0]->coin->GetComponent<platform::Animator>()->currentState();
    ASSERT_NE(s, nullptr) << "the double hit animates the two coins";
    EXPECT_EQ(s->name, "CoinMoveDownStart") << "the higher coin moves down";
}

// The coin stands upright on the screen under a block turned any way (the column's blocks are
// turned 180 degrees), and its wreck upright too under a turned saw.
TEST_F(SawTest, CoinAndWreckStandUprightOnTheScreen) {
    for (const float degrees : {0.f, 90.f, 180.f, -30.f}) {
        SCOPED_TRACE(degrees);
        StickBlock& wood = LoneBlock(StickMaterial::Wooden, {1.f, 1.f, 0.f});
        wood.transform().SetLocalEulerAngles({0.f, 0.f, degrees});
        controller->Swing();
        saw->OnTriggerEnter(ColliderOf(wood));
        ASSERT_FALSE(saw->ConsecutiveCoins().empty());
        const CoinParent& coin = *saw->ConsecutiveCoins().back();
        const glm::quat q = coin.transform().rotation();
        EXPECT_NEAR(std::fabs(q.w), 1.f, 1e-5f) << "the coin's world rotation is none";
        const glm::vec3 p = coin.transform().position();
        EXPECT_NEAR(p.x, 1.f, 1e-5f);
        EXPECT_NEAR(p.y, 0.5f, 1e-5f);
        scene().Destroy(wood.gameObject());
    }
    saw->transform().SetLocalEulerAngles({0.f, 0.f, 45.f});
    saw->Kill();
    const platform::SceneObject* remains = scene().Find("SawDeath");
    ASSERT_NE(remains, nullptr);
    EXPECT_NEAR(std::fabs(remains->transform().rotation().w), 1.f, 1e-5f) << "the wreck takes no rotation from the saw";
}

// The celebration follows the sixth skin's cost, whatever it is; a cut always scores one point,
// whatever the multiplier shows.
TEST_F(SawTest, TheCelebrationFollowsTheSixthSkinsCost) {
    auto* skins = platform::TypeOf<PlenkLibrary::Player::PlayerItems>()
                      .FindMember("sawSkins")
                      ->getter(static_cast<void*>(catalogue))
                      .AsPtr<std::vector<PlenkLibrary::SawSkinItem>>();
    (*skins)[5].cost = 2.0;
    NearMiss();
    EXPECT_EQ(PopupsLike(":O", platform::Color::Red()), 0);
    NearMiss();
    EXPECT_EQ(PopupsLike(":O", platform::Color::Red()), 10) << "a record of 2 at a cost of 2";
    NearMiss();
    EXPECT_EQ(PopupsLike(":O", platform::Color::Red()), 10) << "3 is a record, but not the cost";
    (*skins)[5].cost = 5.0;
    NearMiss();
    EXPECT_EQ(PopupsLike(":O", platform::Color::Red()), 10);
    NearMiss();
    EXPECT_EQ(PopupsLike(":O", platform::Color::Red()), 20) << "a record of 5 at a cost of 5";
}

TEST_F(SawTest, ACutScoresOnePointWhateverTheMultiplier) {
    auto& label = scene().CreateObject("Multiplier");
    auto& text = label.AddComponent<platform::UIText>();
    label.AddComponent<PlenkLibrary::Puppeteer::ScaleGlow>();
    // The play world's overlay has no multiplier label: give it this one.
    platform::TypeOf<game_world::gfx::GUIOverlay>()
        .FindMember("MultiplierValue")
        ->setter(static_cast<void*>(&*gui->overlay), platform::Value::Of(platform::Ref<platform::UIText>(&text)));
    for (const int multiplier : {0, 1, -1}) {
        SCOPED_TRACE(multiplier);
        Account().SetMultiplier(multiplier);
        const int before = Account().Score();
        StickBlock& wood = LoneBlock(StickMaterial::Wooden, {1.f, 1.f, 0.f});
        saw->OnTriggerEnter(ColliderOf(wood));
        EXPECT_EQ(Account().Score(), before + 1);
        scene().Destroy(wood.gameObject());
    }
}

} // namespace
