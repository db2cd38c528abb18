// The saw's track: a cosine across the screen, fastest in the middle, base speed at the edges.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/SawMoveAndRotate.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/window/Screen.h"
#include "support/EngineFixture.h"

namespace {

// 600 x 1000 pixels with the camera's half-height of 5: a visible area of 6 x 10 (bx = 3).
class SawMoveAndRotateTest : public testing_support::EngineTest {
protected:
    SawMoveAndRotateTest() : EngineTest(0.02) {}
    void SetUp() override {
        platform::Screen::SetSize(600, 1000);
        EngineTest::SetUp();
    }
    // A saw placed at x, measured and stood on its track on creation, then set moving.
    SawMoveAndRotate& Saw(float x, float mx) {
        auto& o = scene().CreateObject("Saw");
        o.transform().SetPosition({x, 0.f, 0.f});
        auto& m = o.AddComponent<SawMoveAndRotate>();
        m.movePerSecond = {mx, 0.f};
        return m;
    }
    static float X(const SawMoveAndRotate& m) { return m.transform().position().x; }
};

TEST_F(SawMoveAndRotateTest, SpeedIsElevenTimesTheBaseInTheMiddleAndTheBaseAtTheEdges) {
    struct Case {
        float x, mx, step;
    };
    for (const Case& c : {Case{0.f, 1.f, 0.22f}, Case{3.f, 1.f, 0.02f}, Case{-3.f, 1.f, 0.02f}, Case{1.5f, 1.f, 0.045f},
                          Case{0.f, -1.f, -0.22f}, Case{-1.5f, -1.f, -0.045f}}) {
        auto& m = Saw(c.x, c.mx);
        StepFrames(1);
        EXPECT_NEAR(X(m) - c.x, c.step, 1e-6f) << "x = " << c.x << ", mx = " << c.mx;
        scene().Destroy(m.gameObject());
    }
}

TEST_F(SawMoveAndRotateTest, StepUsesTheGivenSinglePrecisionSteps) {
    auto& m = Saw(1.234f, 0.7f);
    StepFrames(1);
    const float before = X(m);
    // The same step worked by hand: t in float, t cubed and the sum in double, the rest in float.
    const float bx = 3.f;
    const float t = (bx - std::fabs(before)) / bx;
    const double p = std::pow(static_cast<double>(t), 3.0);
    const float v = static_cast<float>(p * static_cast<double>(0.7f * 10.f) + static_cast<double>(0.7f));
    const float expected = 1.f * (0.02f * v);
    EXPECT_EQ(m.GetXSpeed(), expected);
    StepFrames(1);
    EXPECT_EQ(X(m), before + expected);
}

// The same arithmetic all across the screen: the cube of t in double, as the power function of t
// and 3; a cube worked in float lands on other floats for some positions.
TEST_F(SawMoveAndRotateTest, StepCubesInDoubleAllAcrossTheScreen) {
    auto& m = Saw(0.f, 1.f);
    StepFrames(1);
    for (const float mx : {1.f, -0.7f, 2.3f}) {
        for (int i = 0; i <= 600; ++i) {
            const float x = -3.f + 0.01f * static_cast<float>(i) + 0.000123f;
            const float t = (3.f - std::fabs(x)) / 3.f;
            const double p = std::pow(static_cast<double>(t), 3.0);
            const float v = static_cast<float>(p * static_cast<double>(mx * 10.f) + static_cast<double>(mx));
            ASSERT_EQ(m.PredictStep(x, mx, 0.02f).x, x + 0.02f * v) << "x = " << x << ", mx = " << mx;
        }
    }
}

TEST_F(SawMoveAndRotateTest, TrackPeaksInTheMiddleAndBottomsOutAtTheEdges) {
    struct Case {
        float x, y;
    };
    for (const Case& c : {Case{0.f, -1.5f}, Case{3.f, -2.5f}, Case{-3.f, -2.5f}, Case{1.5f, -2.f}}) {
        auto& o = scene().CreateObject("Saw");
        o.transform().SetPosition({c.x, 7.f, 4.f});
        auto& m = o.AddComponent<SawMoveAndRotate>();
        // The creation step measured with yAddition 0; set the track and step once more without motion.
        m.yAddition = -2.f;
        StepFrames(1);
        EXPECT_NEAR(o.transform().position().y, c.y, 1e-6f) << "x = " << c.x;
        EXPECT_EQ(o.transform().position().z, 0.f);
        EXPECT_EQ(o.transform().position().x, c.x) << "no speed, no motion";
        scene().Destroy(o);
    }
}

TEST_F(SawMoveAndRotateTest, FreshCloneOfADisabledTemplateStandsOnItsTrackAndWaits) {
    platform::ObjectTemplate t;
    t.root.name = "Saw";
    auto& desc = t.root.Add<SawMoveAndRotate>();
    desc.enabled = false;
    desc.Set("yAddition", -2.f).Set("curveMultiplier", 1.f);
    auto& o = scene().Clone(t, {0.75f, 3.f, 2.f}, glm::quat(1, 0, 0, 0));
    const float expectedY = std::sin((0.75f / 3.f) * 3.14159265f + 1.57079633f) * 1.f - 2.f;
    EXPECT_FLOAT_EQ(o.transform().position().x, 0.75f);
    EXPECT_FLOAT_EQ(o.transform().position().y, expectedY);
    EXPECT_EQ(o.transform().position().z, 0.f);
    auto* m = o.GetComponent<SawMoveAndRotate>();
    m->movePerSecond = {1.f, 0.f};
    StepFrames(5);
    EXPECT_FLOAT_EQ(o.transform().position().x, 0.75f) << "disabled until the first swing";
    m->SetEnabled(true);
    StepFrames(1);
    EXPECT_GT(o.transform().position().x, 0.75f);
}

TEST_F(SawMoveAndRotateTest, BoostDoublesTheNextStepAndDecays) {
    auto& plain = Saw(0.f, 1.f);
    auto& boosted = Saw(0.f, 1.f);
    boosted.SetBoostCharge(1.f);
    StepFrames(1);
    EXPECT_NEAR(X(boosted), 2.f * X(plain), 1e-6f);
    EXPECT_FLOAT_EQ(boosted.BoostCharge(), 0.75f);
    StepFrames(1);
    EXPECT_FLOAT_EQ(boosted.BoostCharge(), 0.5625f);
}

TEST_F(SawMoveAndRotateTest, CurrentMovePerSecondIsOneStepsDisplacement) {
    auto& m = Saw(0.5f, -1.f);
    m.yAddition = 1.f;
    StepFrames(1);
    const glm::vec2 d = m.CurrentMovePerSecond();
    EXPECT_EQ(d.x, m.GetXSpeed());
    EXPECT_LT(d.x, 0.f);
    EXPECT_GT(d.y, 0.f) << "towards the middle the saw climbs";
    const float y0 = m.transform().position().y;
    StepFrames(1);
    EXPECT_NEAR(m.transform().position().y - y0, d.y, 1e-6f);
}

} // namespace
