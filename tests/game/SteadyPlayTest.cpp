// The game frame in steady play allocates nothing: the saw on its track, drifting movers, a carousel,
// the pointer tracker and contact reports to the play field's handler lists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "game/Game.h"
#include "gameplay/Carousel.h"
#include "gameplay/GameBoundaries2D.h"
#include "gameplay/GameScreenArea2D.h"
#include "gameplay/SawMoveAndRotate.h"
#include "library/Movement/AutoMoveAndRotate.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2DSubsystem.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/window/Screen.h"
#include "support/AllocationCounter.h"
#include "support/EngineFixture.h"

using testing_support::g_allocations;
using testing_support::g_counting;

// The replacement below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Sets up a small play field and then demands that running it costs no memory allocation. A saw
// travels on its track, twenty blocks fall and are put back by a carousel, and three handler lists
// of the screen area report contacts to one counter. Simulated input and saw turns keep the frames
// busy. After 300 frames of warm-up the allocation counter is zeroed and switched on for 1000
// more. The contact and press counts show that there was really something going on.
class Drifter : public platform::Behaviour, public ICarousable {
    ZINTOR_REFLECT(Drifter)
public:
    // Behaviour and ICarousable both offer gameObject() and transform(). The qualified calls
    // settle which one answers; unqualified, each override would call itself without end.
    platform::SceneObject& gameObject() const override { return Behaviour::gameObject(); }
    platform::Transform& transform() const override { return Behaviour::transform(); }
    // Half the height of a block, whose box is 0.4 x 1.
    float GetMaximumRadius() const override { return 0.5f; }
};
void Drifter::DescribeType(platform::TypeBuilder<Drifter>& t) { t.Base<platform::Behaviour>(); }

class Clouds : public Carousel {
    ZINTOR_REFLECT(Clouds)
public:
    void Keep(ICarousable& c) { Add(c); }
    void OnCreate() override {
        Carousel::OnCreate();
        // With this mode a block that leaves at the bottom returns at the top with a freshly drawn
        // x, so the contacts do not repeat one fixed pattern.
        axis = CarouselAxis::DualRandom;
    }
};
void Clouds::DescribeType(platform::TypeBuilder<Clouds>& t) { t.Base<Carousel>(); }

class Counter : public platform::Behaviour {
    ZINTOR_REFLECT(Counter)
public:
    int contacts = 0;
    void Touch(platform::Collider2D&) { ++contacts; }
};
void Counter::DescribeType(platform::TypeBuilder<Counter>& t) { t.Base<platform::Behaviour>(); }

class SteadyPlayTest : public testing_support::EngineTest {
protected:
    SteadyPlayTest() : EngineTest(1.0 / 60.0) {}
    void SetUp() override {
        platform::Screen::SetSize(600, 1000);
        EngineTest::SetUp();
        engine().AddSubsystem(std::make_unique<platform::Physics2DSubsystem>());
    }
};

TEST_F(SteadyPlayTest, ThousandFramesOfPlayAllocateNothing) {
    Game* game = Game::Instance();
    auto& counter = scene().CreateObject("Counter").AddComponent<Counter>();
    using Handler = GameRect2D::ContactHandler;
    // The same method hangs on all three lists, so entering, staying and leaving add to one
    // number.
    Game::ScreenArea2D()->OnEnter.push_back(Handler::Bind<&Counter::Touch>(&counter));
    Game::ScreenArea2D()->OnStay.push_back(Handler::Bind<&Counter::Touch>(&counter));
    Game::ScreenArea2D()->OnExit.push_back(Handler::Bind<&Counter::Touch>(&counter));
    int downs = 0;
    game->gameObject().GetComponent<MouseController>()->OnLmbDown.AddListener([&downs] { ++downs; });

    auto& saw = scene().CreateObject("Saw");
    auto& motion = saw.AddComponent<SawMoveAndRotate>();
    motion.movePerSecond = {0.4f, 0.f};

    // Blocks that fall through the screen area and are put back on top by a carousel.
    auto shared = std::make_shared<PlenkLibrary::Movement::Vector3andSpace>();
    // One value shared by all twenty blocks: 6 units a second along y.
    shared->value = {0.f, 6.f, 0.f};
    auto& clouds = scene().CreateObject("Clouds").AddComponent<Clouds>();
    for (int i = 0; i < 20; ++i) {
        auto& block = scene().CreateObject("Block");
        // Spreads the blocks along a diagonal, from (-2.5, -5) to (2.25, 4.5), so they reach the
        // bottom one after another.
        block.transform().SetPosition({-2.5f + 0.25f * static_cast<float>(i), -5.f + 0.5f * static_cast<float>(i), 0.f});
        // Half a turn about z makes the block's own up point down, which is why a positive y speed
        // lets it fall.
        block.transform().SetLocalEulerAngles({0.f, 0.f, 180.f});
        auto& box = block.AddComponent<platform::BoxCollider2D>();
        box.SetSize({0.4f, 1.f});
        box.SetIsTrigger(true);
        block.AddComponent<platform::RigidBody2D>().SetBodyType(platform::BodyType::Kinematic);
        block.AddComponent<PlenkLibrary::Movement::AutoMoveAndRotate>().moveUnitsPerSecond = shared;
        clouds.Keep(block.AddComponent<Drifter>());
    }

    auto& input = platform::Input::MutableState();
    auto play = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            // Seven frames pressed, seven released: a new press begins every 14 frames.
            input.buttons[0] = input.sampledButtons[0] = (f / 7) % 2 == 0;
            input.mouse = {static_cast<float>(f % 600), 500.f};
            if (f % 97 == 0) motion.movePerSecond.x = -motion.movePerSecond.x; // a swing
            StepFrames(1);
        }
    };
    play(300); // warm up
    const int contactsBefore = counter.contacts;
    // The count is reset before counting starts, and counting stops before the expectations, whose
    // own allocations must not be charged to the game.
    g_allocations = 0;
    g_counting = true;
    play(1000);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    // Without this check a scene in which nothing touches would pass the allocation test just as
    // well.
    EXPECT_GT(counter.contacts, contactsBefore) << "contacts were reported meanwhile";
    EXPECT_GT(downs, 10);
}

} // namespace
