// The screen area and the two rings of border boxes around it, and how they report contacts.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "gameplay/GameBoundaries2D.h"
#include "gameplay/GameScreenArea2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2DSubsystem.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/window/Screen.h"
#include "support/EngineFixture.h"

namespace {

using Handler = GameRect2D::ContactHandler;

// Counts how often its ring is rebuilt.
class CountingBoundaries : public GameBoundaries2D {
    ZINTOR_REFLECT(CountingBoundaries)
public:
    // Starts at 0, so the build made on creation shows up as 1.
    int rebuilt = 0;
    void RecalculateBoundaries() override {
        ++rebuilt;
        GameBoundaries2D::RecalculateBoundaries();
    }
};
void CountingBoundaries::DescribeType(platform::TypeBuilder<CountingBoundaries>& t) { t.Base<GameBoundaries2D>(); }

// Records who was called with which collider; optional extra behaviour per call.
class Listener : public platform::Behaviour {
    ZINTOR_REFLECT(Listener)
public:
    // Not owned, and null until MakeListener sets it; Hit and Other rely on it. Two listeners may
    // share one log, which then shows the order of the calls.
    std::vector<platform::Collider2D*>* log = nullptr;
    std::function<void()> extra;
    void Hit(platform::Collider2D& c) {
        // Logged before the extra action, so a call that throws or changes the handler list still
        // leaves its entry.
        log->push_back(&c);
        // Calling an empty std::function would throw, hence the test.
        if (extra) extra();
    }
    // Logs without the extra action, for listeners that are just meant to be reached.
    void Other(platform::Collider2D& c) { log->push_back(&c); }
};
void Listener::DescribeType(platform::TypeBuilder<Listener>& t) { t.Base<platform::Behaviour>(); }

// A visible area of 6 x 10 (bx = 3, by = 5).
class PlayFieldTest : public testing_support::EngineTest {
protected:
    PlayFieldTest() : EngineTest(0.02) {}
    void SetUp() override {
        platform::Screen::SetSize(600, 1000);
        EngineTest::SetUp();
        engine().AddSubsystem(std::make_unique<platform::Physics2DSubsystem>());
    }
    // Adding the component already builds a ring with the default measures; Setup replaces it with
    // one of the wanted thickness and gap to the screen edge.
    template <class T> T& Ring(const char* name, float width, float distance) {
        auto& r = scene().CreateObject(name).AddComponent<T>();
        r.Setup(width, distance);
        return r;
    }
    Listener& MakeListener(std::vector<platform::Collider2D*>& log) {
        auto& l = scene().CreateObject("Listener").AddComponent<Listener>();
        l.log = &log;
        return l;
    }
    // A collider to pass to the OnTrigger methods by hand, so that the handler lists can be tested
    // without a physics step.
    platform::BoxCollider2D& SomeCollider() { return scene().CreateObject("Other").AddComponent<platform::BoxCollider2D>(); }
};

TEST_F(PlayFieldTest, RingsAndAreaFollowTheVisibleArea) {
    auto& area = scene().CreateObject("Screen Area").AddComponent<GameScreenArea2D>();
    auto& borders = Ring<GameBoundaries2D>("Borders", 10.f, 0.f);
    auto& boundaries = Ring<GameBoundaries2D>("Boundaries", 10.f, 10.f);

    EXPECT_EQ(area.Collider->size(), glm::vec2(6.f, 10.f));
    EXPECT_EQ(area.Collider->offset(), glm::vec2(0.f, 0.f));
    EXPECT_FALSE(area.Collider->isTrigger());

    struct Box {
        glm::vec2 offset, size;
    };
    // Order: top, right, bottom, left. With no gap and a thickness of 10 the top box is centred at
    // 5 + 5 = 10 and 2 * (3 + 10) = 26 long; the right one is centred at 3 + 5 = 8 and 2 * (5 +
    // 10) = 30 high. Every box spans the full outer length, so they overlap at the corners and
    // leave no hole.
    const Box bordersRing[4] = {{{0, 10}, {26, 10}}, {{8, 0}, {10, 30}}, {{0, -10}, {26, 10}}, {{-8, 0}, {10, 30}}};
    // The gap of 10 moves everything outwards: 5 + 10 + 5 = 20 for the top offset and 2 * (3 + 10
    // + 10) = 46 for its length.
    const Box boundariesRing[4] = {{{0, 20}, {46, 10}}, {{18, 0}, {10, 50}}, {{0, -20}, {46, 10}}, {{-18, 0}, {10, 50}}};
    ASSERT_EQ(borders.Colliders.size(), 4u);
    ASSERT_EQ(boundaries.Colliders.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(borders.Colliders[i]->offset(), bordersRing[i].offset) << "borders box " << i;
        EXPECT_EQ(borders.Colliders[i]->size(), bordersRing[i].size) << "borders box " << i;
        EXPECT_EQ(boundaries.Colliders[i]->offset(), boundariesRing[i].offset) << "boundaries box " << i;
        EXPECT_EQ(boundaries.Colliders[i]->size(), boundariesRing[i].size) << "boundaries box " << i;
    }
    // The casts give both pointers the one type that the list needs.
    for (GameRect2D* r : {static_cast<GameRect2D*>(&area), static_cast<GameRect2D*>(&borders)}) {
        auto* body = r->gameObject().GetComponent<platform::RigidBody2D>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->bodyType(), platform::BodyType::Kinematic);
    }
}

// The rings are measured on the screen as it is whenever they are built or set up again: on
// every screen size, one after the other in one process.
TEST_F(PlayFieldTest, RingsFitEveryScreenSize) {
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{600, 1000}, Case{720, 1280}, Case{1000, 1000}, Case{450, 800}, Case{1280, 720}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        // Set before the components are added, because they measure the screen as they are
        // created.
        platform::Screen::SetSize(c.w, c.h);
        // The half height stays 5 and the half width follows the shape of the screen: 3 for 600 x
        // 1000, 5 for a square, about 8.9 for 1280 x 720.
        const float by = 5.f, bx = 5.f * static_cast<float>(c.w) / static_cast<float>(c.h);
        auto& area = scene().CreateObject("Screen Area").AddComponent<GameScreenArea2D>();
        auto& ring = Ring<GameBoundaries2D>("Borders", 10.f, 2.f);
        EXPECT_NEAR(area.Collider->size().x, 2.f * bx, 1e-4f);
        EXPECT_NEAR(area.Collider->size().y, 2.f * by, 1e-4f);
        // 7 is the gap of 2 plus half the thickness of 10; the 12 in the sizes is the gap plus the
        // whole thickness. At 600 x 1000 the top box lies at y = 12 and is 30 long.
        const glm::vec2 offsets[4] = {{0.f, by + 7.f}, {bx + 7.f, 0.f}, {0.f, -(by + 7.f)}, {-(bx + 7.f), 0.f}};
        const glm::vec2 sizes[4] = {
            {2.f * (bx + 12.f), 10.f}, {10.f, 2.f * (by + 12.f)}, {2.f * (bx + 12.f), 10.f}, {10.f, 2.f * (by + 12.f)}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(ring.Colliders[i]->offset().x, offsets[i].x, 1e-4f) << "box " << i;
            EXPECT_NEAR(ring.Colliders[i]->offset().y, offsets[i].y, 1e-4f) << "box " << i;
            EXPECT_NEAR(ring.Colliders[i]->size().x, sizes[i].x, 1e-4f) << "box " << i;
            EXPECT_NEAR(ring.Colliders[i]->size().y, sizes[i].y, 1e-4f) << "box " << i;
        }
        scene().Destroy(area.gameObject());
        scene().Destroy(ring.gameObject());
    }
    // The screen size is static state and outlives the test, so the usual one is put back.
    platform::Screen::SetSize(600, 1000);
}

TEST_F(PlayFieldTest, EveryPropertyWriteRebuildsSetupOnlyOnce) {
    auto& ring = scene().CreateObject("Ring").AddComponent<CountingBoundaries>();
    EXPECT_EQ(ring.rebuilt, 1) << "built on creation with the defaults";
    EXPECT_EQ(ring.BoundaryWidth(), 10.f);
    EXPECT_EQ(ring.BoundaryDistance(), 10.f);
    ring.SetBoundaryWidth(2.f);
    ring.SetBoundaryDistance(1.f);
    // One build on creation and one for each of the two writes.
    EXPECT_EQ(ring.rebuilt, 3);
    // Thickness 2 and gap 1: 5 + 1 + 1 = 7 for the offset, 2 * (3 + 1 + 2) = 12 for the length.
    EXPECT_EQ(ring.Colliders[0]->offset(), glm::vec2(0.f, 7.f));
    EXPECT_EQ(ring.Colliders[0]->size(), glm::vec2(12.f, 2.f));
    ring.Setup(4.f, 0.f);
    // Setup changes both values but builds once, so the ring is not built in between with one new
    // and one old value.
    EXPECT_EQ(ring.rebuilt, 4);
    // Thickness 4 without a gap: 3 + 2 = 5.
    EXPECT_EQ(ring.Colliders[1]->offset(), glm::vec2(5.f, 0.f));
}

TEST_F(PlayFieldTest, ARingWithoutSizeIsRefusedAndLosesNothing) {
    auto& ring = Ring<CountingBoundaries>("Ring", 10.f, 0.f);
    const int before = ring.rebuilt;
    EXPECT_THROW(ring.SetBoundaryWidth(0.f), std::invalid_argument);
    EXPECT_THROW(ring.Setup(-1.f, 0.f), std::invalid_argument);
    // Refused although the thickness of 10 is fine: the top box would be 2 * (3 - 20 + 10) = -14
    // long. Thickness and gap have to be judged together.
    EXPECT_THROW(ring.SetBoundaryDistance(-20.f), std::invalid_argument);
    // The values are checked before anything is stored or built, so after a refusal the getters
    // and the boxes still agree.
    EXPECT_EQ(ring.rebuilt, before);
    EXPECT_EQ(ring.BoundaryWidth(), 10.f);
    EXPECT_EQ(ring.BoundaryDistance(), 0.f);
    EXPECT_EQ(ring.Colliders[0]->size(), glm::vec2(26.f, 10.f));
}

TEST_F(PlayFieldTest, HandlerAddedDuringAContactIsCalledForTheSameContact) {
    auto& area = scene().CreateObject("Screen Area").AddComponent<GameScreenArea2D>();
    std::vector<platform::Collider2D*> log;
    auto& first = MakeListener(log);
    auto& second = MakeListener(log);
    area.OnEnter.push_back(Handler::Bind<&Listener::Hit>(&first));
    // The flag lives in the lambda itself, which therefore has to be mutable. Without it each
    // further contact would add one more handler.
    first.extra = [&, once = true]() mutable {
        if (once) area.OnEnter.push_back(Handler::Bind<&Listener::Other>(&second));
        once = false;
    };
    auto& other = SomeCollider();
    area.OnTriggerEnter(other);
    // The first entry comes from Hit, the second from the handler added meanwhile: the walk reads
    // the list's size anew after every call.
    EXPECT_EQ(log, (std::vector<platform::Collider2D*>{&other, &other}));
    EXPECT_EQ(area.OnEnter.size(), 2u);
}

TEST_F(PlayFieldTest, HandlerThatRemovesItselfMakesTheNextOneWaitForTheNextContact) {
    auto& area = scene().CreateObject("Screen Area").AddComponent<GameScreenArea2D>();
    std::vector<platform::Collider2D*> log;
    auto& a = MakeListener(log);
    auto& b = MakeListener(log);
    // A handler bound again from the same method and object equals the stored one; that is how it
    // is found without keeping the original.
    a.extra = [&] { EXPECT_TRUE(PlenkLibrary::RemoveFirst(area.OnExit, Handler::Bind<&Listener::Hit>(&a))); };
    area.OnExit.push_back(Handler::Bind<&Listener::Hit>(&a));
    area.OnExit.push_back(Handler::Bind<&Listener::Other>(&b));
    auto& other = SomeCollider();
    area.OnTriggerExit(other);
    // At position 0 the first handler removes itself, the second moves up to 0, and the walk goes
    // on to position 1, which is now the end.
    EXPECT_EQ(log.size(), 1u) << "b shifted into a's place and was skipped";
    area.OnTriggerExit(other);
    // The second contact finds just the remaining handler and adds one entry.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(PlayFieldTest, ThrowingHandlerEndsTheNotification) {
    auto& area = scene().CreateObject("Screen Area").AddComponent<GameScreenArea2D>();
    std::vector<platform::Collider2D*> log;
    auto& a = MakeListener(log);
    auto& b = MakeListener(log);
    a.extra = [] { throw std::runtime_error("boom"); };
    area.OnStay.push_back(Handler::Bind<&Listener::Hit>(&a));
    area.OnStay.push_back(Handler::Bind<&Listener::Other>(&b));
    auto& other = SomeCollider();
    // The exception travels through the walk to the caller, so handlers later in the list do not
    // hear of this contact.
    EXPECT_THROW(area.OnTriggerStay(other), std::runtime_error);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_NO_THROW(area.OnTriggerEnter(other)) << "an empty list ignores every contact";
}

TEST_F(PlayFieldTest, PhysicsReportsATriggerReachingTheBorders) {
    auto& borders = Ring<GameBoundaries2D>("Borders", 10.f, 0.f);
    std::vector<platform::Collider2D*> enters, exits;
    auto& l = MakeListener(enters);
    auto& m = MakeListener(exits);
    borders.OnEnter.push_back(Handler::Bind<&Listener::Other>(&l));
    borders.OnExit.push_back(Handler::Bind<&Listener::Other>(&m));

    auto& saw = scene().CreateObject("Saw");
    auto& inner = saw.AddComponent<platform::CircleCollider2D>();
    inner.SetRadius(0.25f);
    inner.SetIsTrigger(true);
    saw.AddComponent<platform::RigidBody2D>().SetBodyType(platform::BodyType::Kinematic);
    StepPhysics(2);
    EXPECT_TRUE(enters.empty()) << "inside the screen";
    // The circle now reaches 2.9 + 0.25 = 3.15, past the inner edge of the right box at 3.
    saw.transform().SetPosition({2.9f, 0.f, 0.f});
    StepPhysics(1);
    ASSERT_EQ(enters.size(), 1u);
    // The handler receives the collider that came in, not the ring's own box, so it can tell which
    // circle of a saw arrived.
    EXPECT_EQ(enters[0], &inner);
    // Back in the middle the overlap is over, and the next step has to report the leaving, with
    // the same collider.
    saw.transform().SetPosition({0.f, 0.f, 0.f});
    StepPhysics(1);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], &inner);
}

} // namespace
