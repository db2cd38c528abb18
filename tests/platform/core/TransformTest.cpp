// World and local views of the transform hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "support/EngineFixture.h"

using namespace platform;

namespace {
// Compares component by component within an absolute tolerance. Euler angles passed through it are
// not wrapped, so 315 and -45 count as different and the expected value must be written in the
// form the transform reports.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
class TransformTest : public testing_support::EngineTest {};
} // namespace

// The child's local (1, 0, 0) is scaled by the parent to (2, 0, 0), turned 90 degrees to (0, 2,
// 0), then moved by (1, 2, 0) to (1, 4, 0): scale first, then rotation, then translation.
TEST_F(TransformTest, ChildFollowsParentPositionRotationAndScale) {
    auto& p = scene().CreateObject("P");
    auto& c = scene().CreateObject("C", &p);
    p.transform().SetPosition({1, 2, 0});
    p.transform().SetLocalEulerAngles({0, 0, 90});
    p.transform().SetLocalScale({2, 2, 1});
    c.transform().SetLocalPosition({1, 0, 0});
    ExpectNear(c.transform().position(), {1, 4, 0});
    ExpectNear(c.transform().eulerAngles(), {0, 0, 90});
    ExpectNear(c.transform().lossyScale(), {2, 2, 1});
    // The way back undoes those steps in reverse. World (0, 0, 0) less (1, 2, 0) is (-1, -2, 0),
    // turned by -90 degrees it is (-2, 1, 0), and divided by the scale of 2 it is (-1, 0.5, 0).
    c.transform().SetPosition({0, 0, 0});
    ExpectNear(c.transform().localPosition(), {-1, 0.5f, 0});
}

// The second argument chooses what survives the new parent. With true the world pose stays and the
// local values are recomputed; with false the local values stay, so the object jumps in the world.
TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalPose) {
    auto& p = scene().CreateObject("P");
    p.transform().SetPosition({5, 0, 0});
    p.transform().SetLocalScale({2, 2, 2});
    auto& a = scene().CreateObject("A");
    a.transform().SetPosition({1, 1, 0});
    a.transform().SetParent(&p.transform(), true);
    ExpectNear(a.transform().position(), {1, 1, 0});
    ExpectNear(a.transform().lossyScale(), {1, 1, 1});
    auto& b = scene().CreateObject("B");
    b.transform().SetPosition({1, 1, 0});
    b.transform().SetParent(&p.transform(), false);
    // The local (1, 1, 0) is kept and now read through the parent: 5 + 2 * 1 = 7 in x and 0 + 2 *
    // 1 = 2 in y.
    ExpectNear(b.transform().position(), {7, 2, 0});
    // A is already a child of P, so putting P under A would close a loop in the hierarchy; it has
    // to be refused with an exception.
    EXPECT_THROW(p.transform().SetParent(&a.transform()), std::invalid_argument);
}

// Self space takes the offset through the object's own rotation, so at 90 degrees a step along x
// goes along world y. World space adds the offset as it is.
TEST_F(TransformTest, TranslateAndRotateInWorldAndSelfSpace) {
    auto& o = scene().CreateObject("O");
    o.transform().SetLocalEulerAngles({0, 0, 90});
    o.transform().Translate({1, 0, 0}, Space::Self);
    ExpectNear(o.transform().position(), {0, 1, 0});
    o.transform().Translate({1, 0, 0}, Space::World);
    ExpectNear(o.transform().position(), {1, 1, 0});
    o.transform().Rotate({0, 0, 45}, Space::World);
    ExpectNear(o.transform().eulerAngles(), {0, 0, 135});
    o.transform().Rotate({0, 0, -180}, Space::Self);
    // 135 - 180 is -45, which is reported as 315.
    ExpectNear(o.transform().eulerAngles(), {0, 0, 315});
}

// Different angle triples can describe one rotation, so the test turns the angles read back into a
// quaternion again and compares rotations, not angles. The absolute value of the dot product is
// used because q and -q are the same rotation.
TEST(EulerAngles, RoundTripThroughQuaternions) {
    const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 0, 270}, {45, 300, 10}, {350, 5, 180}};
    for (const auto& e : cases) {
        const glm::quat q = Transform::Euler(e);
        const glm::quat back = Transform::Euler(Transform::ToEuler(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
}

namespace {
// The world matrix worked out from scratch, up the chain of parents.
glm::mat4 FreshWorld(const Transform& t) {
    // Multiplies each parent's matrix on the left while climbing, which for the leaf gives top *
    // middle * leaf. Only local values are read, so the result does not depend on the cached world
    // values it is used to check.
    glm::mat4 m(1.f);
    for (const Transform* p = &t; p; p = p->parent()) {
        const glm::mat4 local = glm::translate(glm::mat4(1.f), p->localPosition()) * glm::mat4_cast(p->localRotation()) *
            glm::scale(glm::mat4(1.f), p->localScale());
        m = local * m;
    }
    return m;
}

// One way of altering the hierarchy. The leaf is not handed over: it is what the test reads
// afterwards, and the change has to reach it from above.
struct Change {
    const char* name;
    std::function<void(Transform& top, Transform& middle, Transform& other)> apply;
};
class TransformCache : public testing_support::EngineTest, public testing::WithParamInterface<Change> {};
} // namespace

// Builds Top > Middle > Leaf with Other standing apart, reads the leaf's world values, applies one
// change, and then compares each world view with a value computed from the local ones. Without the
// reads before the change a missed invalidation would go unnoticed, since the values would be
// computed for the first time afterwards.
TEST_P(TransformCache, WorldViewsBelowAChangeAreWorkedOutAgain) {
    auto& top = scene().CreateObject("Top");
    auto& middle = scene().CreateObject("Middle", &top);
    auto& leaf = scene().CreateObject("Leaf", &middle);
    auto& other = scene().CreateObject("Other");
    other.transform().SetPosition({-3, 1, 0});
    other.transform().SetLocalEulerAngles({0, 0, 30});
    top.transform().SetPosition({1, 2, 0});
    middle.transform().SetLocalEulerAngles({0, 0, 45});
    middle.transform().SetLocalScale({2, 1, 1});
    leaf.transform().SetLocalPosition({1, 1, 0});
    // Read everything once, so that every cache below is filled.
    (void)leaf.transform().worldToLocalMatrix();
    (void)leaf.transform().rotation();
    (void)leaf.transform().lossyScale();

    GetParam().apply(top.transform(), middle.transform(), other.transform());

    const Transform& t = leaf.transform();
    const glm::mat4 fresh = FreshWorld(t);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(t.localToWorldMatrix()[c][r], fresh[c][r], 1e-5f) << c << "," << r;
    // The inverse gets a wider tolerance than the matrix itself, as inverting adds rounding error
    // of its own.
    const glm::mat4 inv = glm::inverse(fresh);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(t.worldToLocalMatrix()[c][r], inv[c][r], 1e-4f) << c << "," << r;
    ExpectNear(t.position(), glm::vec3(fresh[3]));
    // World rotation and scale are composed separately from the matrix, each as a product up the
    // parents. Under a non-uniform scale and a turn the matrix can hold a shear, from which
    // neither could be read back directly.
    glm::quat q = t.localRotation();
    glm::vec3 s = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        q = p->localRotation() * q;
        s = p->localScale() * s;
    }
    EXPECT_NEAR(std::fabs(glm::dot(glm::normalize(q), t.rotation())), 1.f, 1e-5f);
    ExpectNear(t.lossyScale(), s);
}

// Each case starts from the same poses, since the test body rebuilds the hierarchy. The lambda at
// the end uses the name as the test's suffix, so names have to be unique and made of characters
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Changes, TransformCache,
    testing::Values(Change{"TopLocalPosition",
                           [](Transform& top, Transform&, Transform&) {
                               top.SetLocalPosition({5, -1, 0});
                           }},
                    Change{"TopWorldPosition",
                           [](Transform& top, Transform&, Transform&) {
                               top.SetPosition({-2, 3, 0});
                           }},
                    Change{"TopRotation",
                           [](Transform& top, Transform&, Transform&) {
                               top.SetRotation(Transform::Euler({0, 0, 60}));
                           }},
                    Change{"TopEuler",
                           [](Transform& top, Transform&, Transform&) {
                               top.SetLocalEulerAngles({0, 0, -20});
                           }},
                    Change{"TopScale",
                           [](Transform& top, Transform&, Transform&) {
                               // The middle is turned by 45 degrees, so this scale shears the
                               // world matrix below. The expected lossy scale is still the plain
                               // product: (3, 0.5, 1) * (2, 1, 1) * (1, 1, 1) = (6, 0.5, 1).
                               top.SetLocalScale({3, 0.5f, 1});
                           }},
                    Change{"TopTranslate",
                           [](Transform& top, Transform&, Transform&) {
                               top.Translate({1, 1, 0}, Space::Self);
                           }},
                    Change{"TopRotate",
                           [](Transform& top, Transform&, Transform&) {
                               top.Rotate({0, 0, 15}, Space::World);
                           }},
                    Change{"MiddleRotation",
                           [](Transform&, Transform& m, Transform&) {
                               m.SetLocalRotation(Transform::Euler({0, 0, 10}));
                           }},
                    Change{"MiddleUnderOther", [](Transform&, Transform& m, Transform& o) { m.SetParent(&o, false); }},
                    Change{"MiddleUnderOtherKeepingWorld", [](Transform&, Transform& m, Transform& o) { m.SetParent(&o, true); }},
                    Change{"MiddleToTheRoot", [](Transform&, Transform& m, Transform&) { m.SetParent(nullptr, false); }},
                    Change{"TopMovedTwice",
                           [](Transform& top, Transform& m, Transform&) {
                               top.SetLocalPosition({1, 0, 0});
                               (void)m.localToWorldMatrix(); // the middle is worked out again in between
                               // By now the middle is up to date again while the leaf has not been
                               // read since the first move. The second move has to reach both.
                               top.SetLocalPosition({0, 4, 0});
                           }},
                    // A move marks only the matrices: a turn or a scale after it must still reach below.
                    Change{"TopMovedThenTurned",
                           [](Transform& top, Transform& m, Transform&) {
                               top.SetLocalPosition({2, 0, 0});
                               (void)m.localToWorldMatrix();
                               top.Rotate({0, 0, 25}, Space::Self);
                           }},
                    Change{"TopMovedThenScaled",
                           [](Transform& top, Transform& m, Transform&) {
                               top.SetLocalPosition({2, 0, 0});
                               (void)m.worldToLocalMatrix();
                               // The same as the turn above, but through the inverse matrix and
                               // for the scale, which also has to be renewed in the leaf after a
                               // mere move.
                               top.SetLocalScale({0.5f, 2, 1});
                           }},
                    Change{"MiddleMovedThenTopTurned",
                           [](Transform& top, Transform& m, Transform&) {
                               // Here the earlier move starts below the object that turns. The
                               // leaf is already out of date in position when the turn arrives,
                               // and must still take on the new rotation.
                               m.SetLocalPosition({0, 3, 0});
                               (void)top.rotation();
                               top.SetRotation(Transform::Euler({0, 0, -35}));
                           }},
                    Change{"TopSpunByNothingThenTurned",
                           [](Transform& top, Transform&, Transform&) {
                               // A turn of zero degrees may be skipped, but it must not cause the
                               // real turn after it to be skipped too.
                               top.Rotate({0, 0, 0}, Space::Self);
                               top.Rotate({0, 0, 40}, Space::Self);
                           }}),
    [](const testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

TEST(EulerAngles, TurnsAboutOneAxisGiveTheFullProductToTheBit) {
    // Zero angles skip their sine and cosine: the quaternion must be the very one the three
    // half-angle turns give, the sign of each zero included.
    const glm::vec3 cases[] = {{0, 0, 0},  {0, 0, 180}, {0, 0, -600.f / 60.f}, {-0.f, 0, 33}, {0, -0.f, -0.f},
                               {12, 0, 0}, {0, 7, 0}};
    for (const auto& e : cases) {
        // Degrees per radian. The comparison is exact, so even the rounding of this division shows
        // in the result.
        constexpr float kDeg = 57.29577951308232f;
        // The order is y * x * z, so a vector is turned about z first, then x, then y.
        const glm::quat full =
            glm::normalize(glm::angleAxis(e.y / kDeg, glm::vec3(0, 1, 0)) * glm::angleAxis(e.x / kDeg, glm::vec3(1, 0, 0)) *
                           glm::angleAxis(e.z / kDeg, glm::vec3(0, 0, 1)));
        const glm::quat q = Transform::Euler(e);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q[i], full[i]) << e.x << "," << e.y << "," << e.z << " [" << i << "]";
            // Equality alone treats 0 and -0 as the same value, hence the separate look at the
            // sign bit.
            EXPECT_EQ(std::signbit(q[i]), std::signbit(full[i])) << e.x << "," << e.y << "," << e.z << " [" << i << "]";
        }
    }
}

// The last start is slightly off unit length: 0.36 + 0.64000016 is a little over 1. Normalising it
// can change its last bits, so a zero turn is not simply a matter of doing nothing.
TEST_F(TransformTest, TurnsOfNoDegreesGiveTheRotationTheFullWayWouldToTheBit) {
    // The full way: Euler(0, 0, 0) times the rotation, normalised, at every turn.
    const glm::quat starts[] = {Transform::Euler({0, 0, 180}), Transform::Euler({0, 0, 33.3f}), Transform::Euler({10, 20, 30}),
                                glm::quat(0.6f, 0.f, 0.f, 0.8000001f)};
    for (const glm::quat& start : starts) {
        auto& o = scene().CreateObject("O");
        o.transform().SetLocalRotation(start);
        // Starts from the rotation read back, not from the one passed in, so that only the turns
        // are compared and not what setting it does.
        glm::quat expected = o.transform().localRotation();
        // Several turns in a row, because one normalisation may leave a value that the next still
        // alters in its last bit.
        for (int turn = 0; turn < 4; ++turn) {
            o.transform().Rotate({0, 0, 0}, Space::Self);
            expected = glm::normalize(expected * Transform::Euler({0, 0, 0}));
            for (int i = 0; i < 4; ++i) EXPECT_EQ(o.transform().localRotation()[i], expected[i]) << turn << " [" << i << "]";
        }
        // A real turn after the settled ones still turns it.
        o.transform().Rotate({0, 0, 90}, Space::Self);
        expected = glm::normalize(expected * Transform::Euler({0, 0, 90}));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(o.transform().localRotation()[i], expected[i]) << i;
        // After a real turn the rotation is a new value, so whatever was settled about the old one
        // must not be carried over to it.
        o.transform().Rotate({0, 0, 0}, Space::Self);
        expected = glm::normalize(expected * Transform::Euler({0, 0, 0}));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(o.transform().localRotation()[i], expected[i]) << i;
    }
}

// The top is scaled unevenly and the leaf turned about all three axes, so both matrices have
// entries where a different order of additions or multiplications could change the last bit. The
// comparison therefore uses exact equality and no tolerance.
TEST_F(TransformTest, PointsGoThroughTheMatricesAsGlmTakesThemToTheBit) {
    auto& top = scene().CreateObject("Top");
    auto& leaf = scene().CreateObject("Leaf", &top);
    top.transform().SetLocalPosition({0.3f, -7.1f, 0.f});
    top.transform().SetLocalEulerAngles({0, 0, 180});
    top.transform().SetLocalScale({1.3f, 0.7f, 1.f});
    leaf.transform().SetLocalPosition({1.1f, 2.9f, 0.25f});
    leaf.transform().SetLocalEulerAngles({5, 10, 33});
    const glm::vec3 points[] = {{0, 0, 0}, {-0.f, 1e-7f, -3.5f}, {123.456f, -0.001f, 2.f}, {0.2f, 0.8f, 0.f}};
    for (const Transform* t : {&top.transform(), &leaf.transform()}) {
        for (const glm::vec3& p : points) {
            // A w of 1 makes the translation count; the result's w is dropped without a division.
            const glm::vec3 there = glm::vec3(t->localToWorldMatrix() * glm::vec4(p, 1.f));
            const glm::vec3 back = glm::vec3(t->worldToLocalMatrix() * glm::vec4(p, 1.f));
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(t->TransformPoint(p)[i], there[i]) << p.x << "," << p.y << "," << p.z << " [" << i << "]";
                EXPECT_EQ(t->InverseTransformPoint(p)[i], back[i]) << p.x << "," << p.y << "," << p.z << " [" << i << "]";
            }
        }
    }
}

// The serial serves as a sign that world values were renewed. It has to stay the same through a
// zero turn and through setting the rotation it already has, and to differ after a turn that
// changes something.
TEST_F(TransformTest, ATurnThatChangesNothingLeavesTheWorldValuesBelowWorkedOut) {
    auto& top = scene().CreateObject("Top");
    auto& leaf = scene().CreateObject("Leaf", &top);
    top.transform().SetLocalEulerAngles({0, 0, 180});
    leaf.transform().SetLocalPosition({1, 0, 0});
    const std::uint64_t serial = leaf.transform().worldSerial();
    top.transform().Rotate({0, 0, 0}, Space::Self);
    top.transform().SetLocalRotation(top.transform().localRotation());
    EXPECT_EQ(leaf.transform().worldSerial(), serial);
    top.transform().Rotate({0, 0, 90}, Space::Self);
    EXPECT_NE(leaf.transform().worldSerial(), serial);
    // 180 + 90 = 270 degrees takes the leaf's local (1, 0, 0) to (0, -1, 0).
    ExpectNear(leaf.transform().position(), {0, -1, 0});
    // A move leaves the world rotation as it was, and a turn after it still reaches the leaf.
    top.transform().SetLocalPosition({0, 2, 0});
    ExpectNear(leaf.transform().eulerAngles(), {0, 0, 270});
    ExpectNear(leaf.transform().position(), {0, 1, 0});
}

TEST_F(TransformTest, AChildsRotationAndScaleFollowARootThatWasNeverAskedForItsMatrix) {
    auto& root = scene().CreateObject("Root");
    auto& child = scene().CreateObject("Child", &root);
    child.transform().SetLocalScale({2, 2, 1});
    // Only the child's rotation and scale are read, nothing of the root's matrix.
    ExpectNear(child.transform().eulerAngles(), {0, 0, 0});
    // These reads also leave the child with values from before the root changes, so the checks
    // below fail if the root's new rotation and scale do not get through.
    ExpectNear(child.transform().lossyScale(), {2, 2, 1});
    root.transform().SetLocalEulerAngles({0, 0, 90});
    root.transform().SetLocalScale({3, 1, 1});
    ExpectNear(child.transform().eulerAngles(), {0, 0, 90});
    // The scales multiply by component: (3, 1, 1) * (2, 2, 1) = (6, 2, 1).
    ExpectNear(child.transform().lossyScale(), {6, 2, 1});
}
