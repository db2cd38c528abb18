// Dynamic bodies: gravity, forces, torques, teleports, and their colliders riding along.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

using namespace platform;
using Strings = std::vector<std::string>;

namespace {

class BodyTest : public physics_test::PhysicsTest {
protected:
    static constexpr float dt = 0.02f;
    static constexpr float g = 9.81f;
};

TEST_F(BodyTest, APushedBodyFallsAndSpinsAndItsTransformFollows) {
    auto& o = Make("Piece", {1, 2});
    auto& body = Body(o, BodyType::Dynamic);
    body.SetAngularDrag(0);
    Box(o, {1, 1}, false); // inertia about the centre: m (1 + 1) / 12
    body.AddForce({50, 0});
    body.AddTorque(2);

    StepFrames(1);
    EXPECT_NEAR(body.velocity().x, 50 * dt, 1e-4);
    EXPECT_NEAR(body.velocity().y, -g * dt, 1e-4);
    const float omega = 2.f * 6.f * dt; // radians per second after one step
    EXPECT_NEAR(body.angularVelocity(), omega * 57.2957795f, 1e-2);

    StepFrames(9); // the force and torque acted for one step only
    const int n = 10;
    const glm::vec3 p = o.transform().position();
    EXPECT_NEAR(p.x, 1 + 50 * dt * dt * n, 1e-4);
    EXPECT_NEAR(p.y, 2 - g * dt * dt * n * (n + 1) / 2, 1e-4);
    EXPECT_NEAR(o.transform().eulerAngles().z, omega * dt * n * 57.2957795f, 1e-3);
    EXPECT_NEAR(body.rotation(), omega * dt * n * 57.2957795f, 1e-3);
}

struct MassCase {
    float mass, gravityScale;
    ForceMode mode;
    float pushX;
    float expectedVx; // after one step
    float expectedVy;
};

class BodyResponse : public physics_test::PhysicsTest, public testing::WithParamInterface<MassCase> {};

TEST_P(BodyResponse, FollowsMassGravityScaleAndForceMode) {
    const MassCase& k = GetParam();
    auto& o = Make("Body", {0, 0});
    auto& body = Body(o, BodyType::Dynamic);
    body.SetMass(k.mass);
    body.SetGravityScale(k.gravityScale);
    Circle(o, 0.5f, false);
    body.AddForce({k.pushX, 0}, k.mode);
    StepFrames(1);
    EXPECT_NEAR(body.velocity().x, k.expectedVx, 1e-4);
    EXPECT_NEAR(body.velocity().y, k.expectedVy, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, BodyResponse,
                         testing::Values(MassCase{1, 1, ForceMode::Force, 10, 10 * 0.02f, -9.81f * 0.02f},
                                         MassCase{4, 1, ForceMode::Force, 10, 10 * 0.02f / 4, -9.81f * 0.02f},
                                         MassCase{2, 0, ForceMode::Impulse, 3, 1.5f, 0},
                                         MassCase{1, -2, ForceMode::Force, 0, 0, 2 * 9.81f * 0.02f}));

TEST_F(BodyTest, OnlyDynamicBodiesMove) {
    auto& k = Make("Kinematic", {0, 0});
    auto& kb = Body(k, BodyType::Kinematic);
    auto& s = Make("Static", {5, 0});
    auto& sb = Body(s, BodyType::Static);
    kb.AddForce({100, 100});
    sb.AddTorque(100);
    StepFrames(5);
    EXPECT_EQ(k.transform().position(), glm::vec3(0, 0, 0));
    EXPECT_EQ(s.transform().position(), glm::vec3(5, 0, 0));

    // Switching kinds on the fly: a dynamic body that becomes kinematic stops where it is and keeps
    // its velocity for when it is dynamic again.
    auto& d = Make("Switch", {0, 10});
    auto& db = Body(d, BodyType::Dynamic);
    StepFrames(3);
    const float y = d.transform().position().y;
    const glm::vec2 v = db.velocity();
    EXPECT_LT(y, 10);
    db.SetBodyType(BodyType::Kinematic);
    StepFrames(3);
    EXPECT_EQ(d.transform().position().y, y);
    EXPECT_EQ(db.velocity(), v);
    db.SetBodyType(BodyType::Dynamic);
    StepFrames(1);
    EXPECT_NEAR(d.transform().position().y, y + (v.y - g * dt) * dt, 1e-5);
}

TEST_F(BodyTest, MovingTheTransformInCodeTeleportsTheBody) {
    auto& o = Make("Ball", {0, 0});
    auto& body = Body(o, BodyType::Dynamic);
    body.SetGravityScale(0);
    body.SetVelocity({1, 0});
    StepFrames(2);
    EXPECT_NEAR(o.transform().position().x, 2 * dt, 1e-6);
    o.transform().SetPosition({10, 5, 3});
    o.transform().SetLocalEulerAngles({0, 0, 30});
    StepFrames(1);
    EXPECT_NEAR(o.transform().position().x, 10 + dt, 1e-5);
    EXPECT_NEAR(o.transform().position().y, 5, 1e-5);
    EXPECT_EQ(o.transform().position().z, 3); // z is left alone
    EXPECT_NEAR(o.transform().eulerAngles().z, 30, 1e-3);
}

TEST_F(BodyTest, AFallingBodyCarriesItsChildCollidersIntoATrigger) {
    auto& zone = Make("Zone", {0, -1});
    zone.AddComponent<physics_test::Probe>();
    Box(zone, {4, 0.5f}, true);
    auto& rock = Make("Rock", {0, 0});
    Body(rock, BodyType::Dynamic);
    auto& shell = Make("Shell", {0, 0}, &rock);
    shell.AddComponent<physics_test::Probe>();
    Circle(shell, 0.25f, false);

    // Free fall from 0: the circle's bottom reaches the zone's top (y = -0.75) at 0.5 m fallen.
    int steps = 0;
    while (Take().empty() && steps < 100) {
        StepFrames(1);
        ++steps;
    }
    const float fallen = -rock.transform().position().y;
    EXPECT_GE(fallen, 0.5f);
    EXPECT_LT(fallen - g * dt * dt * steps, 0.5f); // not a step later than needed
    EXPECT_EQ(shell.transform().position(), rock.transform().position());
}

TEST_F(BodyTest, InertiaComesFromTheCollidersAndTheMass) {
    // The same torque turns a wide box more slowly than a small one, and a heavier one more slowly.
    auto spin = [&](const char* name, glm::vec2 size, float mass) {
        auto& o = Make(name, {0, 0});
        auto& b = Body(o, BodyType::Dynamic);
        b.SetGravityScale(0);
        b.SetAngularDrag(0);
        b.SetMass(mass);
        Box(o, size, false);
        b.AddTorque(1);
        return &b;
    };
    RigidBody2D* small = spin("Small", {1, 1}, 1);
    RigidBody2D* wide = spin("Wide", {2, 2}, 1);
    RigidBody2D* heavy = spin("Heavy", {1, 1}, 3);
    StepFrames(1);
    const float deg = 57.2957795f;
    EXPECT_NEAR(small->angularVelocity(), 1 / (2.f / 12) * dt * deg, 1e-2);
    EXPECT_NEAR(wide->angularVelocity(), 1 / (8.f / 12) * dt * deg, 1e-2);
    EXPECT_NEAR(heavy->angularVelocity(), 1 / (6.f / 12) * dt * deg, 1e-2);
}

} // namespace

// The world keeps each enabled body's state in a record; a body that goes hands its slot to the
// last one. Every body keeps its own velocity, spin and inertia through that, and one that comes
// back (or a new one) picks up where it should.
TEST_F(BodyTest, BodiesThatComeAndGoLeaveEveryOtherBodyItsOwnState) {
    struct Piece {
        SceneObject* o;
        RigidBody2D* b;
        glm::vec2 v;
    };
    std::vector<Piece> pieces;
    for (int i = 0; i < 4; ++i) {
        auto& o = Make("P" + std::to_string(i), {0.f, 10.f * static_cast<float>(i)});
        auto& b = Body(o, i == 3 ? BodyType::Kinematic : BodyType::Dynamic);
        b.SetGravityScale(0);
        b.SetAngularDrag(0);
        const glm::vec2 v{1.f + static_cast<float>(i), -static_cast<float>(i)};
        b.SetVelocity(v);
        pieces.push_back({&o, &b, v});
    }
    Box(*pieces[2].o, {1, 2}, false); // inertia m (1 + 4) / 12
    EXPECT_EQ(physics().bodyCount(), 4u);
    auto expectMoving = [&](std::size_t i, glm::vec2 from, int steps) {
        const glm::vec3 p = pieces[i].o->transform().position();
        EXPECT_NEAR(p.x, from.x + pieces[i].v.x * dt * static_cast<float>(steps), 1e-4) << i;
        EXPECT_NEAR(p.y, from.y + pieces[i].v.y * dt * static_cast<float>(steps), 1e-4) << i;
        EXPECT_EQ(pieces[i].b->velocity(), pieces[i].v) << i;
    };
    StepFrames(2);
    expectMoving(0, {0, 0}, 2);
    expectMoving(1, {0, 10}, 2);
    expectMoving(2, {0, 20}, 2);
    EXPECT_EQ(pieces[3].o->transform().position(), glm::vec3(0, 30, 0)); // kinematic: not moved
    EXPECT_EQ(pieces[3].b->velocity(), pieces[3].v);

    // The first goes (the kinematic one takes its slot); the one with a shape still spins by its
    // own inertia, and the one that went keeps its velocity while it is away.
    pieces[0].b->SetEnabled(false);
    EXPECT_EQ(physics().bodyCount(), 3u);
    EXPECT_EQ(pieces[0].b->velocity(), pieces[0].v);
    pieces[0].b->SetVelocity({0, 5});
    pieces[0].v = {0, 5};
    pieces[2].b->AddTorque(5.f / 12.f, ForceMode::Impulse);
    StepFrames(1);
    EXPECT_NEAR(pieces[2].b->angularVelocity(), 57.2957795f, 1e-2);
    expectMoving(1, {0, 10}, 3);
    expectMoving(2, {0, 20}, 3);
    EXPECT_EQ(pieces[0].o->transform().position(), glm::vec3(2 * dt, 0, 0)); // where it stopped
    EXPECT_EQ(pieces[3].b->velocity(), pieces[3].v);

    // The second is destroyed and a new body comes; the first comes back with the velocity it was given.
    scene().Destroy(*pieces[1].o);
    auto& n = Make("New", {0, -10});
    auto& nb = Body(n, BodyType::Dynamic);
    nb.SetGravityScale(0);
    nb.SetVelocity({-1, 0});
    pieces[0].b->SetEnabled(true);
    EXPECT_EQ(physics().bodyCount(), 4u);
    StepFrames(1);
    expectMoving(0, {2 * dt, 0}, 1);
    expectMoving(2, {0, 20}, 4);
    EXPECT_NEAR(n.transform().position().x, -dt, 1e-6);
    EXPECT_NEAR(pieces[2].b->angularVelocity(), 57.2957795f, 1e-2);
    EXPECT_EQ(pieces[3].b->velocity(), pieces[3].v);
    EXPECT_EQ(pieces[3].o->transform().position(), glm::vec3(0, 30, 0));
}
