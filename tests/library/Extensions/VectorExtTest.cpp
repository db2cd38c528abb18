/*
 * Checks vector measures built on the absolute values of the components, and the test whether a
 * point lies on the screen. That test compares with a half-size, either passed in or fetched
 * through the function given to SetScreenBoundsSource. The source is static state used by the 2D
 * and the 3D form, so the fixture installs it before each of its tests and clears it afterwards.
 */
#include "library/Extensions/Vector2Ext.h"
#include "library/Extensions/Vector3Ext.h"

#include <gtest/gtest.h>

using PlenkLibrary::Extensions::Vector2Ext;
using PlenkLibrary::Extensions::Vector3Ext;

namespace {

TEST(VectorExtTest, Lengths) {
    // Signs are dropped first: {-3, 2} has the maximum 3 and the average (3 + 2) / 2 = 2.5.
    EXPECT_EQ(Vector2Ext::MaximumLength({-3.f, 2.f}), 3.f);
    EXPECT_EQ(Vector2Ext::AverageLength({-3.f, 2.f}), 2.5f);
    EXPECT_EQ(Vector2Ext::MaximumLength({0.f, -0.5f}), 0.5f);
    EXPECT_EQ(Vector3Ext::AverageLength({3.f, -3.f, 3.f}), 3.f);
    EXPECT_EQ(Vector3Ext::MaximumLength({1.f, -2.f, 1.5f}), 2.f);
    EXPECT_EQ(Vector3Ext::MaximumLength({1.f, 2.f, -7.f}), 7.f);
    EXPECT_EQ(Vector3Ext::AverageLength({0.f, 0.f, -6.f}), 2.f);
}

// The play field used below: half-width 2.8125, half-height 5.
glm::vec3 FieldCorner() { return {2.8125f, 5.f, 0.f}; }

class VectorExtScreen : public testing::Test {
protected:
    void SetUp() override { Vector2Ext::SetScreenBoundsSource(&FieldCorner); }
    void TearDown() override { Vector2Ext::SetScreenBoundsSource(nullptr); }
};

TEST_F(VectorExtScreen, EdgesCountAsInside) {
    struct Case {
        glm::vec2 v;
        bool inside;
    };
    for (const Case& c : {Case{{0.f, 0.f}, true}, Case{{2.8125f, 5.f}, true}, Case{{-2.8125f, -5.f}, true},
                          Case{{2.82f, 0.f}, false}, Case{{0.f, -5.01f}, false}, Case{{-3.f, 6.f}, false}}) {
        EXPECT_EQ(Vector2Ext::IsInScreen2D(c.v), c.inside) << c.v.x << ", " << c.v.y;
        EXPECT_EQ(Vector3Ext::IsInScreen2D(glm::vec3(c.v, 1000.f)), c.inside) << "z is ignored";
    }
}

TEST(VectorExtTest, ScreenTestWithoutAScreenMeasureIsAnError) {
    // Clears the source itself, as this test does not use the fixture. The form with explicit
    // bounds needs no source and still works.
    Vector2Ext::SetScreenBoundsSource(nullptr);
    EXPECT_THROW(Vector2Ext::IsInScreen2D({0.f, 0.f}), std::logic_error);
    EXPECT_TRUE(Vector2Ext::IsInScreen2D({1.f, -1.f}, {1.f, 1.f}));
}

// The 3D average adds |z| to the sum of |x| and |y|: in floats the order decides the last bits.
TEST(VectorExtTest, AverageLengthAddsZLast) {
    struct Case {
        glm::vec3 v;
        float expected;
    };
    // Floats near 1e8 are 8 apart. Adding 3 twice, one at a time, rounds back to 1e8 each time,
    // while adding 3 + 3 = 6 at once rounds up to 1e8 + 8.
    const Case cases[] = {
        {{1e8f, 3.f, 3.f}, (3.f + (1e8f + 3.f)) / 3.f},
        {{3.f, 3.f, 1e8f}, (1e8f + (3.f + 3.f)) / 3.f},
        {{-3.f, 1e8f, -3.f}, (3.f + (3.f + 1e8f)) / 3.f},
        {{3.f, -3.f, 3.f}, 3.f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vector3Ext::AverageLength(c.v), c.expected) << c.v.x << ", " << c.v.y << ", " << c.v.z;
    }
    EXPECT_NE(cases[0].expected, (1e8f + (3.f + 3.f)) / 3.f) << "the order matters for this vector";
}

} // namespace
