// Particle bursts: thrown on enable within a cone that turns with the object, falling, fading.
#include "RenderFixture.h"

#include <cmath>

#include "platform/render/ParticleBurst.h"

using namespace platform;
using render_test::RenderTest;
using render_test::SameColor;

namespace {
// Throws particle bursts with fixed settings and checks where the particles are, how faded they
// are and whether they are drawn. Burst() makes minimum and maximum speed and lifetime equal and
// closes the cone, so positions can be worked out by hand; At() reads one back and fails the test
// if that particle is not there. A burst made inactive throws nothing until its object is
// activated, which lets a test change the cone or the rotation first.
class ParticleBurstTest : public RenderTest {
protected:
    // A burst whose particles all fly straight along the cone's axis at `speed`.
    ParticleBurst& Burst(glm::vec2 at, float speed, glm::vec2 gravity = {0.f, 0.f}, bool active = true) {
        auto& o = Object("Burst", at);
        // This has to come before AddComponent: on an active object the component throws its burst
        // at once, before the fields below are set.
        o.SetActive(active);
        auto& b = o.AddComponent<ParticleBurst>();
        b.sprites = {Solid(Color::White(), {0.25f, 0.25f})};
        b.count = 8;
        b.speedMin = b.speedMax = speed;
        b.coneAngle = 0.f;
        b.gravity = gravity;
        b.lifetimeMin = b.lifetimeMax = 1.f;
        b.fadeStart = 0.5f;
        // Added to an active object it threw a burst with the defaults already.
        if (active) b.Emit();
        return b;
    }
    static glm::vec3 At(const ParticleBurst& b, int i) {
        ParticleBurst::ParticleView v{};
        EXPECT_TRUE(b.Particle(i, v));
        return v.position;
    }
};

TEST_F(ParticleBurstTest, ParticlesFlyAlongTheConeAndTheConeTurnsWithTheObject) {
    ParticleBurst& up = Burst({1.f, 1.f}, 2.f, {0.f, 0.f}, /*active=*/false);
    up.gameObject().SetActive(true); // enabling throws the burst
    ASSERT_EQ(up.particleCount(), 8);
    StepSeconds(0.5);
    for (int i = 0; i < up.particleCount(); ++i) {
        // Half a second at speed 2 carries the particles one unit up, from y = 1 to y = 2, with no
        // sideways drift.
        EXPECT_NEAR(At(up, i).x, 1.f, 1e-3f);
        EXPECT_NEAR(At(up, i).y, 2.f, 1e-2f);
    }

    ParticleBurst& turned = Burst({0.f, 0.f}, 2.f, {0.f, 0.f}, false);
    // The turn is made while the object is inactive, so it is in place when the burst is thrown.
    turned.transform().SetLocalEulerAngles({0.f, 0.f, 90.f});
    turned.gameObject().SetActive(true);
    StepSeconds(0.5);
    EXPECT_NEAR(At(turned, 0).x, -1.f, 1e-2f) << "up turned by 90 degrees points left";
    EXPECT_NEAR(At(turned, 0).y, 0.f, 1e-3f);
}

TEST_F(ParticleBurstTest, GravityPullsAndAWideConeSpreadsWithinItsAngle) {
    ParticleBurst& fall = Burst({0.f, 0.f}, 0.f, {0.f, -10.f});
    StepSeconds(0.5);
    // From rest the fall is half of g * t * t: 0.5 * 10 * 0.25 = 1.25 units down. The tolerance
    // leaves room for the error of moving in frame steps.
    EXPECT_NEAR(At(fall, 0).y, -0.5f * 10.f * 0.25f, 2e-2f);

    ParticleBurst& fan = Burst({0.f, 0.f}, 1.f, {0.f, 0.f}, false);
    fan.coneAngle = 60.f;
    fan.count = 200;
    fan.gameObject().SetActive(true);
    // The particles must first leave the origin, or their positions would give no direction to
    // measure.
    StepFrames(6);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < fan.particleCount(); ++i) {
        const glm::vec3 p = At(fan, i);
        const float angle = std::atan2(p.y, p.x) * 57.29578f;
        lo = std::min(lo, angle);
        hi = std::max(hi, angle);
    }
    // Straight up is 90 degrees and coneAngle is the full opening, so 60 allows 30 to each side.
    // With no particles, lo and hi would keep their starting values and fail the checks below.
    EXPECT_GE(lo, 60.f - 0.1f);
    EXPECT_LE(hi, 120.f + 0.1f);
    EXPECT_LT(lo, 70.f) << "the whole cone is used";
    EXPECT_GT(hi, 110.f);
}

TEST_F(ParticleBurstTest, ParticlesFadeOverTheEndOfTheirLifeAndThenAreGone) {
    ParticleBurst& b = Burst({0.f, 0.f}, 0.f);
    ParticleBurst::ParticleView v{};
    StepSeconds(0.25);
    ASSERT_TRUE(b.Particle(0, v));
    EXPECT_FLOAT_EQ(v.alpha, 1.f);
    StepSeconds(0.5);
    ASSERT_TRUE(b.Particle(0, v));
    // At 0.75 of a one-second life, fading from 0.5, half of the fade is left: (1 - 0.75) / (1 -
    // 0.5) = 0.5.
    EXPECT_NEAR(v.alpha, 0.5f, 0.05f);
    EXPECT_TRUE(b.isPlaying());
    StepSeconds(0.3);
    EXPECT_EQ(b.aliveCount(), 0);
    EXPECT_FALSE(b.Particle(0, v));

    b.Emit();
    EXPECT_EQ(b.aliveCount(), 8) << "a new burst";
}

TEST_F(ParticleBurstTest, FollowingParticlesMoveWithTheObject) {
    ParticleBurst& stay = Burst({0.f, 0.f}, 0.f);
    ParticleBurst& follow = Burst({0.f, 0.f}, 0.f);
    // Set after the burst was thrown, and it still applies to particles already in flight. The
    // positions are read without a step in between, so the move shows at once.
    follow.followObject = true;
    stay.transform().SetLocalPosition({3.f, 0.f, 0.f});
    follow.transform().SetLocalPosition({3.f, 0.f, 0.f});
    EXPECT_NEAR(At(stay, 0).x, 0.f, 1e-5f);
    EXPECT_NEAR(At(follow, 0).x, 3.f, 1e-5f);
}

TEST_F(ParticleBurstTest, LiveParticlesAreDrawnAndBoundedAndGoneOnesAreNot) {
    AddOffscreen();
    ParticleBurst& b = Burst({-1.f, -2.f}, 0.f);
    // Moves the start of the fade to the end of life, so the particle is drawn in full white.
    b.fadeStart = 1.f;
    StepFrames(1);
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.f, -2.f}), Color::White()));
    const Bounds bounds = b.bounds();
    EXPECT_TRUE(bounds.Contains({-1.f, -2.f, 0.f}));
    EXPECT_GE(bounds.size().x, 0.25f) << "takes in the particle's picture, whatever its rotation";
    // Longer than the one-second lifetime, so the next frame read has no live particle in it.
    StepSeconds(1.1);
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.f, -2.f}), Color::Black()));
}

} // namespace
