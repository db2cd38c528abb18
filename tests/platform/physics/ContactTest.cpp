// Which collider pairs report, when, to whom, and what handlers may do meanwhile.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "PhysicsFixture.h"

using namespace platform;
using physics_test::Probe;
using Strings = std::vector<std::string>;

namespace {

class ContactTest : public physics_test::PhysicsTest {};

struct KindCase {
    const char* label;
    std::optional<BodyType> kindA; // none: a collider without a body
    bool triggerA;
    std::optional<BodyType> kindB;
    bool triggerB;
};

class ContactKinds : public physics_test::PhysicsTest, public testing::WithParamInterface<KindCase> {};

TEST_P(ContactKinds, EnterStayExitReachBothObjects) {
    const KindCase& k = GetParam();
    auto& a = Make("A", {0, 0});
    a.AddComponent<Probe>();
    if (k.kindA) Body(a, *k.kindA).SetGravityScale(0);
    auto& boxA = Box(a, {2, 2}, k.triggerA);
    auto& b = Make("B", {5, 0});
    b.AddComponent<Probe>();
    if (k.kindB) Body(b, *k.kindB).SetGravityScale(0);
    auto& circleB = Circle(b, 0.5f, k.triggerB);

    StepFrames(1);
    EXPECT_EQ(Take(), Strings{});
    b.transform().SetPosition({1.4f, 0, 0}); // 0.1 into the box
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.enter.B", "B.enter.A"}));
    EXPECT_TRUE(boxA.IsTouching(circleB));
    EXPECT_TRUE(circleB.IsTouching(boxA));
    StepFrames(2);
    EXPECT_EQ(Take(), (Strings{"A.stay.B", "B.stay.A", "A.stay.B", "B.stay.A"}));
    b.transform().SetPosition({1.6f, 0, 0}); // 0.1 clear of it
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.exit.B", "B.exit.A"}));
    EXPECT_FALSE(boxA.IsTouching(circleB));
    StepFrames(1);
    EXPECT_EQ(Take(), Strings{});
}

INSTANTIATE_TEST_SUITE_P(
    AnyBodyKind, ContactKinds,
    testing::Values(KindCase{"StaticTriggerAndKinematicTrigger", BodyType::Static, true, BodyType::Kinematic, true},
                    KindCase{"BodylessTriggerAndKinematicSolid", std::nullopt, true, BodyType::Kinematic, false},
                    KindCase{"KinematicSolidAndKinematicTrigger", BodyType::Kinematic, false, BodyType::Kinematic, true},
                    KindCase{"StaticSolidAndDynamicTrigger", BodyType::Static, false, BodyType::Dynamic, true},
                    KindCase{"BodylessTriggers", std::nullopt, true, std::nullopt, true}),
    [](const testing::TestParamInfo<KindCase>& i) { return std::string(i.param.label); });

TEST_F(ContactTest, TwoSolidsNeverReport) {
    auto& a = Make("A", {0, 0});
    a.AddComponent<Probe>();
    Box(a, {2, 2}, false);
    auto& b = Make("B", {0.5f, 0});
    b.AddComponent<Probe>();
    Circle(b, 0.5f, false);
    StepFrames(3);
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(physics().contactCount(), 0u);
}

TEST_F(ContactTest, CollidersOfOneObjectOrOneBodyNeverPair) {
    // One object with a trigger and a solid on top of each other.
    auto& single = Make("Single", {0, 0});
    single.AddComponent<Probe>();
    Box(single, {1, 1}, true);
    Circle(single, 1, true);
    // A body with a trigger, and a child without a body of its own: both belong to the body.
    auto& body = Make("Body", {10, 0});
    body.AddComponent<Probe>();
    Body(body, BodyType::Kinematic);
    Box(body, {1, 1}, true);
    auto& part = Make("Part", {10, 0}, &body);
    part.AddComponent<Probe>();
    Circle(part, 1, false);
    // The same without the body: two objects, so they pair.
    auto& loose = Make("Loose", {20, 0});
    loose.AddComponent<Probe>();
    Box(loose, {1, 1}, true);
    auto& child = Make("Child", {20, 0}, &loose);
    child.AddComponent<Probe>();
    Circle(child, 1, false);

    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"Loose.enter.Child", "Child.enter.Loose"}));
    // A disabled body does not hold its colliders together.
    body.GetComponent<RigidBody2D>()->SetEnabled(false);
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"Body.enter.Part", "Part.enter.Body", "Loose.stay.Child", "Child.stay.Loose"}));
}

TEST_F(ContactTest, ReportsGoToEveryEnabledBehaviourInCreationOrder) {
    auto& t = Make("T", {0, 0});
    int first = 0, disabled = 0, last = 0;
    struct Counter : Behaviour {
        int* n = nullptr;
        void OnTriggerEnter(Collider2D&) override { ++*n; }
    };
    t.AddComponent<Counter>().n = &first;
    auto& off = t.AddComponent<Counter>();
    off.n = &disabled;
    off.SetEnabled(false);
    Box(t, {10, 10}, true);
    t.AddComponent<Counter>().n = &last;
    // Partners in creation order, placed so that their tree order differs.
    for (const char* n : {"P1", "P2", "P3"}) Circle(Make(n, {0, 0}), 0.5f, false);
    scene().Find("P1")->transform().SetPosition({4, 4, 0});
    scene().Find("P3")->transform().SetPosition({-4, -4, 0});
    t.AddComponent<Probe>();

    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"T.enter.P1", "T.enter.P2", "T.enter.P3"}));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(disabled, 0);
}

// A type has the contact hooks it declares or inherits; each report reaches just those, in the order
// the behaviours were added.
TEST_F(ContactTest, EachReportReachesTheBehavioursWhoseTypeHasItsHook) {
    struct ExitOnly : Behaviour {
        void OnTriggerExit(Collider2D& other) override {
            physics_test::Events().push_back(gameObject().name() + ".exit-only." + other.gameObject().name());
        }
    };
    struct InheritsProbe : Probe {};
    struct NoContactHooks : Behaviour {
        void OnUpdate() override {}
    };
    auto& t = Make("T", {0, 0});
    Box(t, {2, 2}, true);
    t.AddComponent<ExitOnly>();
    t.AddComponent<NoContactHooks>();
    t.AddComponent<InheritsProbe>();
    auto& p = Make("P", {0, 0});
    Circle(p, 0.5f, false);
    StepFrames(2);
    p.transform().SetPosition({5, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"T.enter.P", "T.stay.P", "T.exit-only.P", "T.exit.P"}));
}

TEST_F(ContactTest, IsTouchingIsTheStateOfTheLatestStep) {
    auto& a = Make("A", {0, 0});
    auto& box = Box(a, {2, 2}, true);
    auto& b = Make("B", {0, 0});
    auto& circle = Circle(b, 0.5f, false);
    EXPECT_FALSE(box.IsTouching(circle)); // no step yet
    StepFrames(1);
    EXPECT_TRUE(box.IsTouching(circle));
    EXPECT_EQ(box.touchingCount(), 1);
    b.transform().SetPosition({10, 0, 0});
    EXPECT_TRUE(box.IsTouching(circle)); // until the next step looks again
    StepFrames(1);
    EXPECT_FALSE(box.IsTouching(circle));
    EXPECT_EQ(box.touchingCount(), 0);
}

// Ways a touching collider can leave, and who hears about it (at once, outside any step).
struct EndCase {
    const char* label;
    std::function<void(SceneObject& leaver, Collider2D& collider)> leave;
    Strings heard;
    bool canReturn;
};

class ContactEnds : public physics_test::PhysicsTest, public testing::WithParamInterface<EndCase> {};

TEST_P(ContactEnds, LeavingEndsTheContactAtOnce) {
    auto& a = Make("A", {0, 0});
    a.AddComponent<Probe>();
    auto& box = Box(a, {2, 2}, true);
    auto& holder = Make("Holder", {0, 0});
    auto& b = Make("B", {0.5f, 0}, &holder);
    b.AddComponent<Probe>();
    auto& circle = Circle(b, 0.5f, false);
    StepFrames(2);
    Take();

    GetParam().leave(b, circle);
    EXPECT_EQ(Take(), GetParam().heard);
    EXPECT_EQ(box.touchingCount(), 0);
    EXPECT_EQ(physics().contactCount(), 0u);
    StepFrames(2);
    EXPECT_EQ(Take(), Strings{});

    if (GetParam().canReturn) {
        circle.SetEnabled(true);
        b.SetActive(true);
        holder.SetActive(true);
        StepFrames(1);
        EXPECT_EQ(Take(), (Strings{"A.enter.B", "B.enter.A"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    DisableDeactivateDestroy, ContactEnds,
    testing::Values(
        EndCase{"ColliderDisabled", [](SceneObject&, Collider2D& c) { c.SetEnabled(false); }, Strings{"A.exit.B", "B.exit.A"}, true},
        EndCase{"ObjectDeactivated", [](SceneObject& o, Collider2D&) { o.SetActive(false); }, Strings{"A.exit.B"}, true},
        EndCase{"ParentDeactivated", [](SceneObject& o, Collider2D&) { o.transform().parent()->gameObject().SetActive(false); },
                Strings{"A.exit.B"}, true},
        EndCase{"ObjectDestroyed", [](SceneObject& o, Collider2D&) { o.scene().Destroy(o); }, Strings{"A.exit.B"}, false},
        EndCase{"ParentDestroyed", [](SceneObject& o, Collider2D&) { o.scene().Destroy(o.transform().parent()->gameObject()); },
                Strings{"A.exit.B"}, false},
        EndCase{"ColliderDestroyed", [](SceneObject& o, Collider2D& c) { o.scene().Destroy(c); }, Strings{"A.exit.B", "B.exit.A"},
                false}),
    [](const testing::TestParamInfo<EndCase>& i) { return std::string(i.param.label); });

TEST_F(ContactTest, ExitNamesTheDestroyedPartyWhileItsMemoryLasts) {
    auto& a = Make("A", {0, 0});
    auto& probe = a.AddComponent<Probe>();
    Box(a, {2, 2}, true);
    auto& b = Make("B", {0, 0});
    Circle(b, 0.5f, false);
    auto& c = Make("C", {0, 0});
    Circle(c, 0.5f, false);
    StepFrames(1);
    // Outside a step the exit comes from inside the Destroy call: the object already reads destroyed.
    bool sawDestroyed = false;
    probe.onExit = [&](Probe&, Collider2D& other) {
        sawDestroyed = other.gameObject().name() == "B" && other.gameObject().IsDestroyed();
    };
    scene().Destroy(b);
    EXPECT_TRUE(sawDestroyed);
    // Destroyed by a handler during the dispatch, it is gone by the time its exit is delivered.
    bool sawGone = false;
    probe.onEnter = nullptr;
    probe.onExit = [&](Probe&, Collider2D& other) { sawGone = !other.IsAlive() && other.gameObject().name() == "C"; };
    struct Destroyer : Behaviour {
        SceneObject* target = nullptr;
        void OnTriggerStay(Collider2D&) override {
            if (target && !target->IsDestroyed()) scene().Destroy(*target);
        }
    };
    a.AddComponent<Destroyer>().target = &c;
    StepFrames(1);
    EXPECT_TRUE(sawGone);
    StepFrames(1); // released at the end of the frame; nothing refers to them any more
    EXPECT_EQ(physics().colliderCount(), 1u);
    EXPECT_EQ(physics().contactCount(), 0u);
}

TEST_F(ContactTest, HandlersMayDestroyAndCreateObjectsDuringTheDispatch) {
    auto& a = Make("A", {0, 0});
    auto& probe = a.AddComponent<Probe>();
    Box(a, {4, 4}, true);
    auto& b = Make("B", {-1, 0});
    b.AddComponent<Probe>();
    Circle(b, 0.5f, false);
    auto& c = Make("C", {1, 0});
    c.AddComponent<Probe>();
    Circle(c, 0.5f, false);
    probe.onEnter = [&](Probe& self, Collider2D& other) {
        if (other.gameObject().name() != "B") return;
        self.scene().Destroy(c);
        auto& d = Make("D", {0, 1});
        d.AddComponent<Probe>();
        Circle(d, 0.5f, false);
    };

    StepFrames(1);
    // C's report to A was already queued: A still hears it, and its end; C, gone, hears nothing.
    EXPECT_EQ(Take(), (Strings{"A.enter.B", "B.enter.A", "A.enter.C", "A.exit.C"}));
    StepFrames(1); // D came in during the dispatch: the next step finds it
    EXPECT_EQ(Take(), (Strings{"A.stay.B", "B.stay.A", "A.enter.D", "D.enter.A"}));
    EXPECT_EQ(physics().contactCount(), 2u);
}

TEST_F(ContactTest, AReceiverThatDestroysItselfHearsNoMore) {
    auto& a = Make("A", {0, 0});
    a.AddComponent<Probe>();
    Box(a, {4, 4}, true);
    auto& b = Make("B", {0, 0});
    b.AddComponent<Probe>().onEnter = [](Probe& self, Collider2D&) { self.scene().Destroy(self.gameObject()); };
    b.AddComponent<Probe>(); // a second behaviour on the same object, after the destroying one
    Circle(b, 0.5f, false);
    auto& c = Make("C", {0, 0});
    Circle(c, 0.5f, false);
    c.AddComponent<Probe>();

    StepFrames(1);
    // B's enter was the first report; the exit it caused comes after the reports already queued.
    EXPECT_EQ(Take(), (Strings{"A.enter.B", "B.enter.A", "A.enter.C", "C.enter.A", "A.exit.B"}));
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.stay.C", "C.stay.A"}));
}

TEST_F(ContactTest, DeactivatingInAHandlerEndsTheOtherPairsOfThatObject) {
    auto& a = Make("A", {0, 0});
    a.AddComponent<Probe>().onEnter = [](Probe& self, Collider2D&) { self.gameObject().SetActive(false); };
    Box(a, {4, 4}, true);
    auto& b = Make("B", {0, 0});
    b.AddComponent<Probe>();
    Circle(b, 0.5f, false);
    auto& c = Make("C", {0, 0});
    c.AddComponent<Probe>();
    Circle(c, 0.5f, false);

    StepFrames(1);
    // A leaves at its first report: the reports already queued still reach B and C (not A), then
    // both hear A go.
    EXPECT_EQ(Take(), (Strings{"A.enter.B", "B.enter.A", "C.enter.A", "B.exit.A", "C.exit.A"}));
    StepFrames(1);
    EXPECT_EQ(Take(), Strings{});
}

TEST_F(ContactTest, AThrowingHandlerEndsThatDispatchOnlyAndLaterStepsStillReport) {
    auto& a = Make("A", {0, 0});
    auto& probe = a.AddComponent<Probe>();
    probe.onEnter = [](Probe&, Collider2D&) { throw std::runtime_error("handler failed"); };
    Box(a, {4, 4}, true);
    auto& b = Make("B", {0, 0});
    b.AddComponent<Probe>();
    Circle(b, 0.5f, false);

    EXPECT_THROW(StepFrames(1), std::runtime_error);
    EXPECT_EQ(Take(), Strings{"A.enter.B"});
    probe.onEnter = nullptr;
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.stay.B", "B.stay.A"}));
    scene().Find("B")->SetActive(false);
    EXPECT_EQ(Take(), Strings{"A.exit.B"});
}

TEST_F(ContactTest, ContactsEndSilentlyWhenTheProgramShutsDown) {
    auto& a = Make("A", {0, 0});
    a.AddComponent<Probe>();
    Box(a, {4, 4}, true);
    auto& b = Make("B", {0, 0});
    b.AddComponent<Probe>();
    Circle(b, 0.5f, false);
    StepFrames(1);
    Take();
    engine().Shutdown();
    scene().Destroy(b);
    EXPECT_EQ(Take(), Strings{});
}

} // namespace

namespace {

TEST_F(ContactTest, TheBroadphaseTestsOnlyNearbyShapes) {
    // A 60 x 60 grid of triggers, each overlapping only the solid at its own spot.
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j) {
            auto& o = Make("Cell", {static_cast<float>(i) * 3, static_cast<float>(j) * 3});
            Circle(o, 0.5f, true);
            Box(Make("Solid", {static_cast<float>(i) * 3 + 0.5f, static_cast<float>(j) * 3}), {1, 1}, false);
        }
    StepFrames(2);
    EXPECT_EQ(physics().contactCount(), 3600u);
    EXPECT_LT(physics().candidateCount(), 2u * 3600u);
}

} // namespace

namespace {

TEST_F(ContactTest, WhichBodyAColliderBelongsToFollowsTheHierarchyAndTheBodies) {
    // A trigger under a kinematic body and a solid beside it, on top of each other.
    auto& holder = Make("Holder", {0, 0});
    Body(holder, BodyType::Kinematic);
    auto& part = Make("Part", {0, 0}, &holder);
    part.AddComponent<Probe>();
    Box(part, {1, 1}, true);
    auto& other = Make("Other", {0, 0});
    other.AddComponent<Probe>();
    Circle(other, 1, false);
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"Part.enter.Other", "Other.enter.Part"}));

    // Moved under the holder, the solid belongs to the same body: the contact ends.
    other.transform().SetParent(&holder.transform());
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"Part.exit.Other", "Other.exit.Part"}));
    // The holder's body destroyed: they are two static colliders again.
    scene().Destroy(*holder.GetComponent<RigidBody2D>());
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"Part.enter.Other", "Other.enter.Part"}));
    // A new body on the solid's own object: different bodies, still touching.
    Body(other, BodyType::Static);
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"Part.stay.Other", "Other.stay.Part"}));
    // A body on the holder again holds only the part: the solid has its own.
    Body(holder, BodyType::Kinematic);
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"Part.stay.Other", "Other.stay.Part"}));
    // Without its own body the solid belongs to the holder's once more.
    other.GetComponent<RigidBody2D>()->SetEnabled(false);
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"Part.exit.Other", "Other.exit.Part"}));
}

TEST_F(ContactTest, TwoRestingSolidsPairOnceOneBecomesATrigger) {
    auto& a = Make("A", {0, 0});
    a.AddComponent<Probe>();
    auto& box = Box(a, {1, 1}, false);
    auto& b = Make("B", {0.5f, 0});
    b.AddComponent<Probe>();
    Box(b, {1, 1}, false);
    StepFrames(3);
    EXPECT_TRUE(Take().empty());
    box.SetIsTrigger(true);
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.enter.B", "B.enter.A"}));
    box.SetIsTrigger(false);
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.exit.B", "B.exit.A"}));
}

TEST_F(ContactTest, ShapesThatMoveInSmallStepsOrJumpMeetWhereTheyAre) {
    // A trigger creeping towards a solid a little each step, then jumping far away and back.
    auto& mover = Make("Mover", {-3, 0});
    mover.AddComponent<Probe>();
    Circle(mover, 0.5f, true);
    auto& wall = Make("Wall", {0, 0});
    wall.AddComponent<Probe>();
    Box(wall, {1, 1}, false);
    int enteredAt = -1;
    for (int step = 0; step < 60 && enteredAt < 0; ++step) {
        mover.transform().Translate({0.07f, 0, 0}, platform::Space::World);
        StepFrames(1);
        if (!Take().empty()) enteredAt = step;
    }
    // Touching from x = -1 on: the 29th step of 0.07 from -3 reaches -0.97.
    EXPECT_EQ(enteredAt, 28);
    mover.transform().SetPosition({500, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"Mover.exit.Wall", "Wall.exit.Mover"}));
    mover.transform().SetPosition({0, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"Mover.enter.Wall", "Wall.enter.Mover"}));
}

} // namespace

namespace {

TEST_F(ContactTest, AShapeThatGrowsOrShiftsInPlaceIsSeenAtOnce) {
    auto& a = Make("A", {0, 0});
    a.AddComponent<Probe>();
    auto& circle = Circle(a, 0.5f, true);
    auto& parent = Make("Parent", {2, 0});
    auto& b = Make("B", {2, 0}, &parent);
    b.AddComponent<Probe>();
    auto& box = Box(b, {1, 1}, false);
    StepFrames(2);
    EXPECT_TRUE(Take().empty());
    box.SetSize({3, 1}); // reaches x = 0.5 now, nothing moved
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.enter.B", "B.enter.A"}));
    box.SetOffset({2, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.exit.B", "B.exit.A"}));
    circle.SetRadius(2.6f);
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.enter.B", "B.enter.A"}));
    // The parent moving takes the child's shape along.
    parent.transform().SetPosition({20, 0, 0});
    StepFrames(1);
    EXPECT_EQ(Take(), (Strings{"A.exit.B", "B.exit.A"}));
}

} // namespace

namespace {

// Colliders on objects without a contact hook are not paired with one another, yet they still tell
// whether they touch, as the latest step found it: the same world with a hook on every object says
// the same for every pair, step after step, while the shapes move and cross.
TEST_F(ContactTest, PairsNobodyHearsStillTellWhetherTheyTouch) {
    struct Shape {
        glm::vec2 at, velocity;
        bool circle, trigger;
    };
    std::vector<Shape> shapes;
    for (int i = 0; i < 24; ++i)
        // In 64ths of a unit, so that the copy far to the right has the very same shapes to the bit.
        shapes.push_back({{static_cast<float>(i % 6) * 0.875f, static_cast<float>(i / 6) * 0.8125f},
                          {0.046875f * static_cast<float>((i * 7) % 5 - 2), 0.03125f * static_cast<float>((i * 3) % 5 - 2)},
                          i % 3 == 0,
                          i % 4 != 1});
    struct World {
        std::vector<SceneObject*> objects;
        std::vector<Collider2D*> colliders;
    };
    auto build = [&](bool hooks, const char* prefix) {
        World w;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            auto& o = Make(prefix + std::to_string(i), shapes[i].at + glm::vec2(hooks ? 0.f : 64.f, 0.f));
            if (hooks) o.AddComponent<Probe>();
            w.objects.push_back(&o);
            w.colliders.push_back(shapes[i].circle ? static_cast<Collider2D*>(&Circle(o, 0.4375f, shapes[i].trigger))
                                                   : &Box(o, {1.f, 0.375f}, shapes[i].trigger));
        }
        return w;
    };
    const World heard = build(true, "H"), deaf = build(false, "D");
    int touchingPairs = 0;
    for (int step = 0; step < 40; ++step) {
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const glm::vec2 p = shapes[i].at + shapes[i].velocity * static_cast<float>(step);
            heard.objects[i]->transform().SetPosition({p.x, p.y, 0.f});
            deaf.objects[i]->transform().SetPosition({p.x + 64.f, p.y, 0.f});
        }
        StepPhysics(1);
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            ASSERT_EQ(deaf.colliders[i]->touchingCount(), heard.colliders[i]->touchingCount()) << "step " << step << ", " << i;
            for (std::size_t j = 0; j < shapes.size(); ++j) {
                const bool touching = heard.colliders[i]->IsTouching(*heard.colliders[j]);
                ASSERT_EQ(deaf.colliders[i]->IsTouching(*deaf.colliders[j]), touching) << "step " << step << ", " << i << "-" << j;
                touchingPairs += touching ? 1 : 0;
            }
        }
    }
    EXPECT_GT(touchingPairs, 100) << "the shapes crossed";
    EXPECT_EQ(physics().contactCount() % 2, 0u) << "the two worlds count alike";
    Take();
}

// A hook that comes to an object or goes from it is followed: an object given a behaviour with a
// contact hook hears the contacts it is in from the next step (as they begin for it), and one whose
// only hearer was destroyed hears nothing more; its partner with a hook of its own hears throughout.
TEST_F(ContactTest, HearingFollowsTheHooksThatComeAndGo) {
    auto& a = Make("A", {0, 0});
    Box(a, {1, 1}, true);
    auto& b = Make("B", {0.8f, 0});
    Box(b, {1, 1}, true);
    auto& c = Make("C", {-0.3f, 0.8f});
    c.AddComponent<Probe>();
    Circle(c, 0.4f, false);
    StepPhysics(1);
    EXPECT_EQ(Take(), (Strings{"C.enter.A"}));
    EXPECT_TRUE(a.GetComponent<BoxCollider2D>()->IsTouching(*b.GetComponent<BoxCollider2D>()));

    a.AddComponent<Probe>();
    StepPhysics(1);
    EXPECT_EQ(Take(), (Strings{"A.enter.B", "A.stay.C", "C.stay.A"}));
    scene().Destroy(*a.GetComponent<Probe>());
    StepFrames(1);
    Take();
    StepPhysics(1);
    EXPECT_EQ(Take(), (Strings{"C.stay.A"}));
    EXPECT_TRUE(a.GetComponent<BoxCollider2D>()->IsTouching(*b.GetComponent<BoxCollider2D>()));
    b.transform().SetPosition({3.f, 0, 0});
    StepPhysics(1);
    EXPECT_EQ(Take(), (Strings{"C.stay.A"}));
    EXPECT_FALSE(a.GetComponent<BoxCollider2D>()->IsTouching(*b.GetComponent<BoxCollider2D>()));
}

} // namespace
