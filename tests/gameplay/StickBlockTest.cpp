// Stick blocks: the cut, its hit effect, the clean-up when a pooled block is reused, and the two
// coins that pass each other.
#include <gtest/gtest.h>

#include <cmath>

#include "support/GameWorld.h"

namespace {

using game_world::PlayWorld;

// Puts one stick block through its material choice, size, cut, flash and reuse, then checks the
// coins' paired animations and the trigger that switches blocks off. SetUp builds a spawner and
// steps one frame before each test, so a lone block's cut has a wood lock to release. Tests either
// call a lone block's methods directly or, for reuse, take the block from the spawner's pool
// through Begin and End. Checks read the renderer, the collider and the child objects as well as
// the block's own fields.
class StickBlockTest : public PlayWorld {
protected:
    void SetUp() override {
        PlayWorld::SetUp();
        BuildSpawner();
        StepFrames(1);
    }
    static float Flash(const StickBlock& b) {
        return b.GetComponent<platform::SpriteRenderer>()->GetMaterialFloat(platform::SpriteRenderer::kFlashAmount);
    }
};

TEST_F(StickBlockTest, MaterialPicksASpriteOfItsOwnKind) {
    StickBlock& b = LoneBlock(StickMaterial::Wooden, {0.f, 0.f, 0.f});
    const auto* renderer = b.GetComponent<platform::SpriteRenderer>();
    // Even rounds ask for wood and odd ones for steel, ten of each. Only membership of the right
    // list is checked, so the block is free to pick any sprite in it.
    for (int i = 0; i < 20; ++i) {
        const StickMaterial m = i % 2 ? StickMaterial::Steel : StickMaterial::Wooden;
        b.SetMaterial(m);
        const auto& allowed = m == StickMaterial::Steel ? b.steelSprites : b.woodenSprites;
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), renderer->sprite()), allowed.end()) << i;
        EXPECT_EQ(b.Material(), m);
    }
    const platform::Sprite* before = renderer->sprite();
    // The value lies outside both known materials. It is still stored in the field, so code that
    // reads the material can meet a value that is neither wood nor steel.
    b.SetMaterial(static_cast<StickMaterial>(7));
    EXPECT_EQ(renderer->sprite(), before) << "an unknown material changes no sprite";
    EXPECT_EQ(static_cast<int>(b.material), 7);
}

TEST_F(StickBlockTest, AnEmptySpriteListIsAClearError) {
    StickBlock& b = LoneBlock(StickMaterial::Wooden, {0.f, 0.f, 0.f});
    b.steelSprites.clear();
    EXPECT_THROW(b.SetMaterial(StickMaterial::Steel), std::out_of_range);
}

TEST_F(StickBlockTest, LargestExtentIsTheWholeLongSideTimesTheLargestScale) {
    StickBlock& b = LoneBlock(StickMaterial::Wooden, {0.f, 0.f, 0.f});
    EXPECT_FLOAT_EQ(b.GetMaximumRadius(), 1.6f);
    // The scale counts by its size without the sign: 1.6 * |-2| = 3.2. A signed maximum would pick
    // 1 and give 1.6.
    b.transform().SetLocalScale({1.f, -2.f, 0.5f});
    EXPECT_FLOAT_EQ(b.GetMaximumRadius(), 3.2f);
}

TEST_F(StickBlockTest, ACutHidesTheBlockReleasesTheSpawnerAndLeavesAnEffectBelowIt) {
    StickBlock& b = LoneBlock(StickMaterial::Wooden, {1.f, 2.f, 0.f});
    // The lock must be held beforehand, or finding it released after the cut would prove nothing.
    ASSERT_TRUE(spawner->WoodLock());
    b.OnHit({1.f, 3.f});
    EXPECT_TRUE(b.IsHit());
    EXPECT_FALSE(spawner->WoodLock());
    EXPECT_FALSE(b.GetComponent<platform::SpriteRenderer>()->enabled());
    EXPECT_FALSE(b.GetComponent<platform::BoxCollider2D>()->enabled());
    ASSERT_TRUE(b.coin.alive());
    EXPECT_EQ(&b.coin->transform().parent()->gameObject(), &b.gameObject()) << "the effect moves with the block";
    // The block stands at y = 2 and the effect at 1.5, half a unit lower, with x unchanged.
    const glm::vec3 p = b.coin->transform().position();
    EXPECT_FLOAT_EQ(p.x, 1.f);
    EXPECT_FLOAT_EQ(p.y, 1.5f);
}

TEST_F(StickBlockTest, ASecondCutChangesNothing) {
    StickBlock& b = LoneBlock(StickMaterial::Wooden, {0.f, 0.f, 0.f});
    b.OnHit({1.f, 3.f});
    const auto firstEffect = b.coin;
    // A fresh spawner would have its lock released by a second HitEffect call.
    auto& o = scene().CreateObject("Other spawner");
    // The object stays inactive while the spawner is added, so the template is set before
    // activation.
    o.SetActive(false);
    auto& other = o.AddComponent<StickSpawner>();
    other.templateObject = &art().block;
    o.SetActive(true);
    // The first cut already released the fixture's own lock, so only a spawner whose lock is still
    // held can reveal another call.
    b.spawner = &other;

    b.OnHit({-1.f, -3.f});
    EXPECT_EQ(AliveChildren(b.gameObject()), 1) << "no second effect";
    EXPECT_TRUE(b.coin == firstEffect);
    EXPECT_TRUE(other.WoodLock()) << "no second HitEffect";
}

TEST_F(StickBlockTest, TheEffectFacesAwayFromTheSawsDirection) {
    // The two values of 0.001 either side of zero show that only the sign of x counts, and that
    // zero falls on the positive side.
    struct Case {
        float x;
        float degrees;
    } cases[] = {{-1.f, 0.f}, {-0.001f, 0.f}, {0.f, 180.f}, {0.001f, 180.f}, {1.f, 180.f}};
    for (const Case& c : cases) {
        StickBlock& b = LoneBlock(StickMaterial::Wooden, {0.f, 0.f, 0.f});
        b.transform().SetLocalRotation(platform::Transform::Euler({0.f, 0.f, 180.f})); // as the spawner turns it
        b.OnHit({c.x, 3.f});
        ASSERT_TRUE(b.coin.alive());
        const float z = b.coin->transform().eulerAngles().z;
        // Adding 360 before the remainder makes -180 and 180 compare alike: both become 180.
        EXPECT_NEAR(std::fmod(z + 360.f, 360.f), c.degrees, 1e-3f) << "direction x = " << c.x;
    }
}

TEST_F(StickBlockTest, AReusedBlockIsClean) {
    spawner->Begin();
    StickBlock& b = *spawner->Pool().LastSpawned();
    b.OnHit({1.f, 3.f});
    // The saw puts its coin under the block too.
    scene().Clone(art().coin, b.transform().position(), glm::quat(1.f, 0.f, 0.f, 0.f), &b.gameObject());
    // Leaves the flash half done, as if the block had been taken back in the middle of blinking.
    b.GetComponent<platform::SpriteRenderer>()->SetMaterialFloat(platform::SpriteRenderer::kFlashAmount, 0.75f);
    ASSERT_EQ(AliveChildren(b.gameObject()), 2);

    spawner->End();
    EXPECT_FALSE(b.gameObject().activeSelf());
    spawner->Begin();
    // The checks below read the old reference, so they mean something only if the pool returned
    // this very block.
    ASSERT_EQ(spawner->Pool().LastSpawned().raw(), &b) << "the pool hands the same block out again";
    EXPECT_TRUE(b.gameObject().activeSelf());
    EXPECT_FALSE(b.IsHit());
    EXPECT_TRUE(b.GetComponent<platform::SpriteRenderer>()->enabled());
    EXPECT_TRUE(b.GetComponent<platform::BoxCollider2D>()->enabled());
    EXPECT_EQ(AliveChildren(b.gameObject()), 0);
    EXPECT_FALSE(b.coin.alive());
    EXPECT_EQ(Flash(b), 0.f);
}

TEST_F(StickBlockTest, TheFlashBlinksFiveTimesWithTheColliderOff) {
    StickBlock& b = LoneBlock(StickMaterial::Wooden, {0.f, 0.f, 0.f});
    const auto* collider = b.GetComponent<platform::BoxCollider2D>();
    // The routine runs up to its first wait inside this call: the collider is off and the flash is
    // on before any frame is stepped.
    b.StartRoutine(b.OnHitEffect());
    EXPECT_FALSE(collider->enabled());
    EXPECT_EQ(Flash(b), 0.75f);
    int flashes = 0;
    // Starts as true because the first flash is already showing. The loop counts only changes from
    // dark to lit, four of them, and the final check adds the first one back.
    bool wasFlashed = true;
    for (int frame = 0; frame < 30; ++frame) {
        StepFrames(1);
        const bool flashed = Flash(b) == 0.75f;
        if (flashed && !wasFlashed) ++flashes;
        wasFlashed = flashed;
    }
    EXPECT_EQ(flashes + 1, 5);
    EXPECT_EQ(Flash(b), 0.f);
    EXPECT_TRUE(collider->enabled());
}

// Two coins earned between swings pass each other: the lower one up, the higher one down.
TEST_F(StickBlockTest, DoubleHitMovesTheLowerCoinUp) {
    // The third case settles a tie: at equal heights the first argument goes up and the second
    // down.
    struct Case {
        float yA, yB;
        const char* a;
        const char* b;
    } cases[] = {
        {1.f, 0.f, "CoinMoveDownStart", "CoinMoveUpStart"},
        {0.f, 1.f, "CoinMoveUpStart", "CoinMoveDownStart"},
        {0.5f, 0.5f, "CoinMoveUpStart", "CoinMoveDownStart"},
    };
    for (const Case& c : cases) {
        auto& a = *scene().Clone(art().coin, {0.f, c.yA + 0.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f)).GetComponent<CoinParent>();
        auto& b = *scene().Clone(art().coin, {0.f, c.yB, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f)).GetComponent<CoinParent>();
        CoinParent::DoubleHit(a, b);
        const auto* stateA = a.coin->GetComponent<platform::Animator>()->currentState();
        const auto* stateB = b.coin->GetComponent<platform::Animator>()->currentState();
        ASSERT_NE(stateA, nullptr);
        ASSERT_NE(stateB, nullptr);
        EXPECT_EQ(stateA->name, c.a) << c.yA << " vs " << c.yB;
        EXPECT_EQ(stateB->name, c.b) << c.yA << " vs " << c.yB;
        // No frame has been stepped since DoubleHit, so the state must have been entered at once
        // and at time zero.
        EXPECT_EQ(a.coin->GetComponent<platform::Animator>()->currentTime(), 0.f) << "from the state's start";
    }
}

TEST_F(StickBlockTest, TheDeactivatorSwitchesOffBlocksOnly) {
    auto& trap = scene().CreateObject("Deactivator");
    trap.transform().SetPosition({0.f, -8.f, 0.f});
    auto& box = trap.AddComponent<platform::BoxCollider2D>();
    box.SetIsTrigger(true);
    // Centred on y = -8, the box spans x from -5 to 5 and y from -9 to -7. Both objects lie inside
    // it, so position cannot explain why only the block is switched off.
    box.SetSize({10.f, 2.f});
    trap.AddComponent<SpawnerEntityDeactivator>();

    StickBlock& b = LoneBlock(StickMaterial::Steel, {0.f, -8.f, 0.f});
    auto& other = scene().CreateObject("Other");
    other.transform().SetPosition({1.f, -8.f, 0.f});
    other.AddComponent<platform::BoxCollider2D>().SetIsTrigger(true);
    StepPhysics(1);
    EXPECT_FALSE(b.gameObject().activeSelf());
    EXPECT_TRUE(b.gameObject().IsAlive()) << "deactivated, not destroyed: the pool takes it back";
    EXPECT_TRUE(other.activeSelf());
}

} // namespace
