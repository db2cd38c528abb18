// Contacts starting, lasting and ending every step, and bodies falling, allocate nothing once warm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

#include "PhysicsFixture.h"
#include "support/AllocationCounter.h"

using testing_support::g_allocations;
using testing_support::g_counting;

// The replacement below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

using namespace platform;

namespace {

struct Counter : Behaviour {
    long enters = 0, stays = 0, exits = 0;
    void OnTriggerEnter(Collider2D&) override { ++enters; }
    void OnTriggerStay(Collider2D&) override { ++stays; }
    void OnTriggerExit(Collider2D&) override { ++exits; }
};

// Swings its object back and forth along x, in and out of whatever sits next to it.
struct Swinger : Behaviour {
    float phase = 0;
    glm::vec3 home{0.f};
    void OnStart() override { home = transform().position(); }
    void OnPhysicsStep() override {
        phase += 0.3f;
        transform().SetPosition(home + glm::vec3(1.5f * std::sin(phase), 0, 0));
    }
};

class SteadyStepTest : public physics_test::PhysicsTest {};

TEST_F(SteadyStepTest, ContactChurnAndFallingBodiesAllocateNothing) {
    Counter* counter = nullptr;
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>(i % 8) * 6, y = static_cast<float>(i / 8) * 6;
        auto& post = Make("Post", {x, y});
        Body(post, BodyType::Kinematic);
        Box(post, {1, 1}, false);
        auto& c = post.AddComponent<Counter>();
        if (!counter) counter = &c;
        auto& swing = Make("Swing", {x, y});
        swing.AddComponent<Swinger>().phase = static_cast<float>(i);
        swing.AddComponent<Counter>();
        Circle(swing, 0.4f, true);
        if (i % 4 == 0) {
            auto& rock = Make("Rock", {x + 3, y});
            Body(rock, BodyType::Dynamic).SetGravityScale(0.01f);
            Box(rock, {0.5f, 0.5f}, true);
        }
    }
    StepFrames(100); // warm up: every list reaches its size
    g_allocations = 0;
    g_counting = true;
    StepFrames(500);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    EXPECT_GT(counter->enters, 10);
    EXPECT_GT(counter->exits, 10);
    EXPECT_GT(counter->stays, 10);
}

} // namespace
