// Shapes follow the world position, rotation about z and lossy scale of their objects, exactly at
// the edges; degenerate geometry is refused or left out, never handed on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>
#include <glm/geometric.hpp>

#include "PhysicsFixture.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsTypes.h"

using namespace platform;
using Strings = std::vector<std::string>;

namespace {

class GeometryTest : public physics_test::PhysicsTest {};

struct EdgeCase {
    const char* label;
    glm::vec3 parentScale;
    float parentDegrees;
    glm::vec2 boxPosition;
    float boxDegrees;
    glm::vec3 boxScale;
    glm::vec2 size, offset;
    glm::vec2 face; // the point of the unit box the circle approaches: (1, 0) a side, (1, 1) a corner
    float radius;
    glm::vec3 circleScale;
};

class CircleAgainstBox : public physics_test::PhysicsTest, public testing::WithParamInterface<EdgeCase> {};

// The circle is placed just outside and just inside the chosen side or corner, along the line from
// the box's centre; the expected world points come from the transforms themselves.
TEST_P(CircleAgainstBox, TouchesExactlyWhenItReachesTheEdge) {
    const EdgeCase& k = GetParam();
    auto& parent = Make("Parent", {1, -2});
    parent.transform().SetLocalScale(k.parentScale);
    parent.transform().SetLocalEulerAngles({0, 0, k.parentDegrees});
    auto& boxObject = Make("Box", {0, 0}, &parent);
    boxObject.transform().SetLocalPosition({k.boxPosition, 0});
    boxObject.transform().SetLocalEulerAngles({0, 0, k.boxDegrees});
    boxObject.transform().SetLocalScale(k.boxScale);
    auto& box = Box(boxObject, k.size, false);
    box.SetOffset(k.offset);
    auto& circleObject = Make("Circle", {50, 50});
    circleObject.transform().SetLocalScale(k.circleScale);
    auto& circle = Circle(circleObject, k.radius, true);

    const Transform& bt = boxObject.transform();
    const glm::vec3 center = bt.TransformPoint({k.offset, 0});
    const glm::vec3 edge = bt.TransformPoint({k.offset + k.face * k.size * 0.5f, 0});
    const glm::vec3 out = glm::normalize(edge - center);
    const float worldRadius = k.radius * std::max(std::fabs(k.circleScale.x), std::fabs(k.circleScale.y));

    for (float gap : {0.01f, -0.01f, 0.002f, -0.002f}) {
        circleObject.transform().SetPosition(edge + out * (worldRadius + gap));
        StepFrames(1);
        EXPECT_EQ(circle.IsTouching(box), gap < 0) << "gap " << gap;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RotatedAndScaled, CircleAgainstBox,
    testing::Values(
        EdgeCase{"Plain", {1, 1, 1}, 0, {0, 0}, 0, {1, 1, 1}, {2, 1}, {0, 0}, {1, 0}, 0.5f, {1, 1, 1}},
        EdgeCase{"RotatedAndStretched", {1, 1, 1}, 0, {0, 0}, 30, {2, 0.5f, 1}, {2, 1}, {0, 0}, {0, 1}, 0.5f, {1, 1, 1}},
        EdgeCase{"OffsetUnderRotation", {1, 1, 1}, 0, {0, 0}, 90, {3, 1, 1}, {1, 1}, {0.5f, 0}, {1, 0}, 0.25f, {1, 1, 1}},
        EdgeCase{"UnderScaledRotatedParent", {2, 2, 1}, 45, {1, 0}, 10, {1.5f, 0.5f, 1}, {1, 1}, {0, 0}, {0, -1}, 0.3f, {1, 1, 1}},
        EdgeCase{"Corner", {1, 1, 1}, 0, {0, 0}, 45, {1, 1, 1}, {2, 2}, {0, 0}, {1, 1}, 0.5f, {1, 1, 1}},
        EdgeCase{"StretchedCorner", {1, 1, 1}, 0, {0, 0}, -20, {3, 0.5f, 1}, {1, 1}, {0.2f, 0.1f}, {-1, 1}, 0.4f, {1, 1, 1}},
        EdgeCase{"MirroredBox", {1, 1, 1}, 0, {0, 0}, 15, {-2, 1, 1}, {1, 1}, {0.5f, 0}, {1, 0}, 0.5f, {1, 1, 1}},
        EdgeCase{"ScaledCircle", {1, 1, 1}, 0, {0, 0}, 0, {1, 1, 1}, {2, 2}, {0, 0}, {0, 1}, 0.25f, {0.5f, 3, 1}}),
    [](const testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.label); });

TEST_F(GeometryTest, CirclesTouchAtTheSumOfTheirScaledRadii) {
    auto& a = Make("A", {0, 0});
    a.transform().SetLocalScale({2, 0.1f, 1}); // the larger scale counts: radius 1
    auto& ca = Circle(a, 0.5f, true);
    auto& b = Make("B", {0, 0});
    auto& cb = Circle(b, 0.25f, false);
    for (float gap : {0.005f, -0.005f}) {
        b.transform().SetPosition({0, 1.25f + gap, 0});
        StepFrames(1);
        EXPECT_EQ(ca.IsTouching(cb), gap < 0) << gap;
    }
}

namespace {
// Box2D's own verdict on two world shapes, the way the step once asked it for every pair.
bool Box2DOverlap(const ColliderGeometry& a, const ColliderGeometry& b) {
    b2PolygonShape boxes[2];
    b2CircleShape circles[2];
    const b2Shape* shapes[2];
    b2Transform xf[2];
    const ColliderGeometry* g[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        if (g[i]->circle) {
            circles[i].m_radius = g[i]->radius;
            shapes[i] = &circles[i];
            xf[i].Set(b2Vec2(g[i]->center.x, g[i]->center.y), 0.f);
        } else {
            boxes[i].SetAsBox(g[i]->halfExtents.x, g[i]->halfExtents.y);
            boxes[i].m_radius = 0.f;
            shapes[i] = &boxes[i];
            xf[i].Set(b2Vec2(g[i]->center.x, g[i]->center.y), g[i]->angle);
        }
    }
    return b2TestOverlap(shapes[0], 0, shapes[1], 0, xf[0], xf[1]);
}
} // namespace

// The step settles plain cases itself and leaves only close calls to Box2D: over turned boxes and
// circles at every distance, from deep inside to well apart and right at the edge (down to a few
// millionths), it must say exactly what Box2D says.
TEST_F(GeometryTest, TouchingAgreesWithBox2DAtEveryDistance) {
    auto& a = Make("A", {0, 0});
    auto& b = Make("B", {0, 0});
    BoxCollider2D& boxA = Box(a, {0.4f, 1.6f}, true);
    BoxCollider2D& boxB = Box(b, {2.f, 0.7f}, false);
    CircleCollider2D& circleA = Circle(a, 0.45f, true);
    CircleCollider2D& circleB = Circle(b, 0.3f, false);
    // One shape on each object at a time: box or circle on either side.
    const struct {
        const char* label;
        Collider2D *x, *y;
    } kinds[] = {{"box-box", &boxA, &boxB},
                 {"circle-box", &circleA, &boxB},
                 {"box-circle", &boxA, &circleB},
                 {"circle-circle", &circleA, &circleB}};
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    int touching = 0, apart = 0;
    for (const auto& k : kinds) {
        for (Collider2D* c : {static_cast<Collider2D*>(&boxA), static_cast<Collider2D*>(&circleA),
                              static_cast<Collider2D*>(&boxB), static_cast<Collider2D*>(&circleB)})
            c->SetEnabled(c == k.x || c == k.y);
        for (int i = 0; i < 400; ++i) {
            a.transform().SetPosition({next() * 4.f - 2.f, next() * 4.f - 2.f, 0.f});
            a.transform().SetLocalEulerAngles({0, 0, i % 4 == 0 ? 180.f : next() * 360.f});
            b.transform().SetLocalEulerAngles({0, 0, i % 3 == 0 ? 0.f : next() * 360.f});
            b.transform().SetPosition({0.f, 0.f, 0.f});
            // Every other pose is slid along the line between the centres to within a hair of
            // touching (found by halving), on one side or the other.
            if (i % 2 == 1 && glm::length(a.transform().position()) > 0.1f) {
                const glm::vec3 from = a.transform().position();
                float in = 0.f, out = 4.f;
                for (int h = 0; h < 40; ++h) {
                    const float mid = 0.5f * (in + out);
                    a.transform().SetPosition(from * (mid / glm::length(from)));
                    ColliderGeometry gx, gy;
                    ASSERT_TRUE(k.x->ComputeGeometry(gx) && k.y->ComputeGeometry(gy));
                    (Box2DOverlap(gx, gy) ? in : out) = mid;
                }
                const float d = (i % 4 == 1 ? in : out) + (next() - 0.5f) * 4e-6f;
                a.transform().SetPosition(from * (d / glm::length(from)));
            }
            StepFrames(1);
            ColliderGeometry gx, gy;
            ASSERT_TRUE(k.x->ComputeGeometry(gx) && k.y->ComputeGeometry(gy));
            const bool expected = Box2DOverlap(gx, gy);
            EXPECT_EQ(k.x->IsTouching(*k.y), expected) << k.label << " pose " << i;
            ++(expected ? touching : apart);
        }
    }
    // Both answers came up plenty of times (the poses are not all one way).
    EXPECT_GT(touching, 400);
    EXPECT_GT(apart, 400);
}

// A box that moves without turning keeps its angle from step to step; each turn, including one
// back to an angle it had before and one of its parent alone, must still be seen at once.
TEST_F(GeometryTest, ABoxThatMovesAndThenTurnsIsSeenTurned) {
    auto& parent = Make("Parent", {0, 0});
    auto& rod = Make("Rod", {0, 0}, &parent);
    auto& rodBox = Box(rod, {4.f, 0.2f}, true);
    auto& ball = Make("Ball", {1.5f, 0});
    auto& ballCircle = Circle(ball, 0.3f, false);
    const struct {
        const char* label;
        float parentDegrees, rodDegrees, rodX;
        bool touching;
    } steps[] = {
        {"lying", 0, 0, 0, true},
        {"moved along", 0, 0, 0.01f, true},
        {"turned upright", 0, 90, 0.01f, false},
        {"moved upright", 0, 90, 0.02f, false},
        {"turned back", 0, 0, 0.02f, true},
        {"parent turned", 90, 0, 0.02f, false},
        {"parent back", 0, 0, 0.03f, true},
        {"half turn", 0, 180, 0.03f, true},
    };
    for (const auto& k : steps) {
        parent.transform().SetLocalEulerAngles({0, 0, k.parentDegrees});
        rod.transform().SetLocalEulerAngles({0, 0, k.rodDegrees});
        rod.transform().SetLocalPosition({k.rodX, 0, 0});
        StepFrames(1);
        EXPECT_EQ(rodBox.IsTouching(ballCircle), k.touching) << k.label;
        EXPECT_NEAR(rodBox.bounds().extents.x, k.parentDegrees + k.rodDegrees == 90.f ? 0.1f : 2.f, 1e-4f) << k.label;
    }
}

TEST_F(GeometryTest, BoundsFollowRotationScaleAndOffset) {
    auto& o = Make("O", {3, 4});
    o.transform().SetLocalEulerAngles({0, 0, 90});
    auto& box = Box(o, {2, 1}, false);
    box.SetOffset({1, 0});
    const Bounds b = box.bounds();
    EXPECT_NEAR(b.center.x, 3, 1e-5);
    EXPECT_NEAR(b.center.y, 5, 1e-5);
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-5);
    EXPECT_NEAR(b.extents.y, 1, 1e-5);
    EXPECT_EQ(b.extents.z, 0);

    auto& c = Make("C", {0, 0});
    c.transform().SetLocalScale({1, -3, 1});
    const Bounds cb = Circle(c, 0.5f, false).bounds();
    EXPECT_NEAR(cb.extents.x, 1.5f, 1e-6);
    EXPECT_NEAR(cb.extents.y, 1.5f, 1e-6);
    EXPECT_NEAR(cb.max().y, 1.5f, 1e-6);
}

TEST_F(GeometryTest, DegenerateValuesAreRefusedWithTheObjectNamedAndNothingChanges) {
    auto& parent = Make("Crates", {0, 0});
    auto& o = Make("Crate", {0, 0}, &parent);
    auto& box = Box(o, {2, 3}, false);
    auto& circle = Circle(o, 0.75f, true);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    for (glm::vec2 bad : {glm::vec2(0, 1), glm::vec2(1, -1), glm::vec2(nan, 1), glm::vec2(1, inf)}) {
        try {
            box.SetSize(bad);
            ADD_FAILURE() << "size (" << bad.x << ", " << bad.y << ") was taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("BoxCollider2D on '/Crates/Crate'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("size"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(box.size(), glm::vec2(2, 3));
    for (float bad : {0.f, -1.f, nan, inf}) EXPECT_THROW(circle.SetRadius(bad), std::invalid_argument) << bad;
    EXPECT_EQ(circle.radius(), 0.75f);
    EXPECT_THROW(box.SetOffset({nan, 0}), std::invalid_argument);
    EXPECT_EQ(box.offset(), glm::vec2(0, 0));

    auto& body = Body(o, BodyType::Dynamic);
    EXPECT_THROW(body.SetMass(0), std::invalid_argument);
    EXPECT_THROW(body.SetGravityScale(inf), std::invalid_argument);
    EXPECT_THROW(body.AddForce({nan, 0}), std::invalid_argument);
    EXPECT_EQ(body.mass(), 1);
    StepFrames(1); // everything still steps
}

TEST_F(GeometryTest, SceneFilesSetTheSameFieldsThroughTheSameChecks) {
    RegisterPhysicsTypes();
    const TypeInfo* boxType = TypeRegistry::Get().Find("BoxCollider2D");
    ASSERT_NE(boxType, nullptr);
    const MemberInfo* size = boxType->FindMember("size");
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(size->serialized);
    for (const char* field : {"isTrigger", "offset"}) {
        const MemberInfo* m = boxType->FindMember(field);
        ASSERT_NE(m, nullptr) << field;
        EXPECT_TRUE(m->serialized) << field;
    }
    const TypeInfo* bodyType = TypeRegistry::Get().Find("RigidBody2D");
    ASSERT_NE(bodyType, nullptr);
    for (const char* field : {"bodyType", "mass", "gravityScale", "drag", "angularDrag"})
        EXPECT_TRUE(bodyType->FindMember(field) && bodyType->FindMember(field)->serialized) << field;
    const TypeInfo* kinds = TypeRegistry::Get().Find("BodyType");
    ASSERT_NE(kinds, nullptr);
    ASSERT_NE(kinds->FindEnum("Kinematic"), nullptr);

    auto& o = Make("Loaded", {0, 0});
    auto& box = o.AddComponent<BoxCollider2D>();
    size->Set(InstanceOf(box), Value::Of(glm::vec2(4, 5)));
    EXPECT_EQ(box.size(), glm::vec2(4, 5));
    // Through reflection a bad value is a ValueError, which the loader reports with its place.
    EXPECT_THROW(size->Set(InstanceOf(box), Value::Of(glm::vec2(0, 5))), ValueError);
    EXPECT_EQ(box.size(), glm::vec2(4, 5));
    auto& body = o.AddComponent<RigidBody2D>();
    bodyType->FindMember("bodyType")->Set(InstanceOf(body), Value::Of(BodyType::Static));
    EXPECT_EQ(body.bodyType(), BodyType::Static);
}

TEST_F(GeometryTest, AShapeScaledToNothingLeavesTheContactsAndComesBack) {
    auto& a = Make("A", {0, 0});
    a.AddComponent<physics_test::Probe>();
    auto& trigger = Box(a, {2, 2}, true);
    auto& b = Make("B", {0.5f, 0});
    b.AddComponent<physics_test::Probe>();
    auto& circle = Circle(b, 0.5f, false);
    StepFrames(1);
    Take();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (glm::vec3 bad : {glm::vec3(0, 0, 1), glm::vec3(nan, 1, 1)}) {
        b.transform().SetLocalScale(bad);
        StepFrames(2);
        EXPECT_EQ(Take(), (Strings{"A.exit.B", "B.exit.A"}));
        EXPECT_FALSE(trigger.IsTouching(circle));
        EXPECT_EQ(circle.bounds().extents, glm::vec3(0));
        b.transform().SetLocalScale({1, 1, 1});
        StepFrames(1);
        EXPECT_EQ(Take(), (Strings{"A.enter.B", "B.enter.A"}));
    }
    // A box squashed flat on one axis is degenerate too; a position that is not a number as well.
    a.transform().SetLocalScale({1, 0, 1});
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.exit.B", "B.exit.A"}));
    a.transform().SetLocalScale({1, 1, 1});
    b.transform().SetPosition({nan, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), Strings{});
    b.transform().SetPosition({0, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.enter.B", "B.enter.A"}));
}

} // namespace
