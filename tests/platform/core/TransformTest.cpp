// World and local views of the transform hierarchy.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "support/EngineFixture.h"

using namespace platform;

namespace {
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
class TransformTest : public testing_support::EngineTest {};
} // namespace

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
    c.transform().SetPosition({0, 0, 0});
    ExpectNear(c.transform().localPosition(), {-1, 0.5f, 0});
}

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
    ExpectNear(b.transform().position(), {7, 2, 0});
    EXPECT_THROW(p.transform().SetParent(&a.transform()), std::invalid_argument);
}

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
    ExpectNear(o.transform().eulerAngles(), {0, 0, 315});
}

TEST(EulerAngles, RoundTripThroughQuaternions) {
    const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 0, 270}, {45, 300, 10}, {350, 5, 180}};
    for (const auto& e : cases) {
        const glm::quat q = Transform::Euler(e);
        const glm::quat back = Transform::Euler(Transform::ToEuler(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
}
