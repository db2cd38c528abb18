// Movers that move and turn their object by rates per second.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "library/Movement/AutoMoveAndRotate.h"
#include "library/Movement/DiminishingMoveAndRotate.h"
#include "library/Movement/IncrementalMoveAndRotate.h"
#include "library/Movement/MovementTypes.h"
#include "platform/core/ObjectTemplate.h"
#include "support/AllocationCounter.h"
#include "support/EngineFixture.h"

using namespace PlenkLibrary::Movement;
using platform::Space;
using PlenkLibrary::Extensions::IncrementalType;

namespace {

// 50 frames per second: a second is exactly 50 frames.
class MovementTest : public testing_support::EngineTest {
protected:
    MovementTest() : EngineTest(0.02) {}
    // Makes a new scene object on every call, also when the name repeats.
    platform::SceneObject& Object(const char* name = "Mover") { return scene().CreateObject(name); }
};

// At scale 0 the 50 frames still last one real second, so the real-time mover covers 1 unit. The
// scaled one keeps the 0.02 units of the first frame, which ran at normal scale.
TEST_F(MovementTest, MoverFollowsRealTimeWhenToldToIgnoreTheTimeScale) {
    auto& a = Object("Real");
    auto& realMover = a.AddComponent<AutoMoveAndRotate>();
    realMover.moveUnitsPerSecond->value = {1.f, 0.f, 0.f};
    realMover.moveUnitsPerSecond->space = Space::World;
    realMover.ignoreTimescale = true;
    auto& b = Object("Scaled");
    auto& scaledMover = b.AddComponent<AutoMoveAndRotate>();
    scaledMover.moveUnitsPerSecond->value = {1.f, 0.f, 0.f};
    scaledMover.moveUnitsPerSecond->space = Space::World;

    // The first update gives the real-time mover its starting moment and no distance, so this
    // frame has to pass before the measured second begins.
    StepFrames(1); // the real-time mover measures from its first update on
    EXPECT_EQ(a.transform().position().x, 0.f);
    platform::Time::SetTimeScale(0.f);
    StepFrames(50);
    EXPECT_NEAR(a.transform().position().x, 1.f, 1e-4f);
    EXPECT_NEAR(realMover.deltaTime, 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(b.transform().position().x, 0.02f) << "the scaled mover stopped with the clock";
}

TEST_F(MovementTest, BlockTurnedOverMovesDownTheScreenAndFollowsTheSharedSetting) {
    // Two blocks turned 180 degrees about z share one setting, as the spawner's blocks do.
    auto shared = std::make_shared<Vector3andSpace>();
    shared->value = {0.f, 2.f, 0.f};
    shared->space = Space::Self;
    platform::SceneObject* blocks[2] = {&Object("A"), &Object("B")};
    for (auto* o : blocks) {
        o->transform().SetLocalEulerAngles({0.f, 0.f, 180.f});
        // Swaps the mover's own setting for the shared one, so both movers read the same object.
        o->AddComponent<AutoMoveAndRotate>().moveUnitsPerSecond = shared;
    }
    // In the block's own space the rate points up, but the half turn makes that (0, -2, 0) in the
    // world, so one second ends at y = -2.
    StepFrames(50);
    for (auto* o : blocks) {
        EXPECT_NEAR(o->transform().position().y, -2.f, 1e-4f);
        EXPECT_NEAR(o->transform().position().x, 0.f, 1e-4f);
    }
    shared->value.y = 0.f; // one change stops every block
    StepFrames(10);
    for (auto* o : blocks) EXPECT_NEAR(o->transform().position().y, -2.f, 1e-4f);
}

TEST_F(MovementTest, RotationIsInDegreesPerSecond) {
    auto& o = Object();
    auto& m = o.AddComponent<AutoMoveAndRotate>();
    m.rotateDegreesPerSecond->value = {0.f, 0.f, 90.f};
    StepFrames(50);
    // The angle is the sum of 50 turns of 1.8 degrees read back as an Euler angle; the tolerance
    // allows for the rounding this gathers.
    EXPECT_NEAR(o.transform().eulerAngles().z, 90.f, 1e-2f);
}

// The "minimum" is the end value, not necessarily the smaller one: the second case starts at 0 and
// climbs to 4. Both change by 4 per second and so pass 2 after 25 frames.
TEST_F(MovementTest, DiminishingMovesTheRateTowardsTheMinimumAndStops) {
    struct Case {
        float maximum, minimum;
        float afterHalfSecond;
    };
    // secondsToMax 1: the rate changes by (maximum - minimum) per second.
    for (const Case& c : {Case{4.f, 0.f, 2.f}, Case{0.f, 4.f, 2.f}}) {
        auto& o = Object();
        auto& amr = o.AddComponent<AutoMoveAndRotate>();
        auto& dim = o.AddComponent<DiminishingMoveAndRotate>();
        dim.axis = Axis3D::Y;
        dim.maximum = c.maximum;
        dim.minimum = c.minimum;
        dim.secondsToMax = 1.f;
        // Writes the maximum into the mover's setting at once; the check below runs before any
        // frame.
        dim.Maximize();
        EXPECT_EQ(amr.moveUnitsPerSecond->value.y, c.maximum);
        StepFrames(25);
        EXPECT_NEAR(amr.moveUnitsPerSecond->value.y, c.afterHalfSecond, 1e-4f) << c.maximum << " -> " << c.minimum;
        // Half a second would reach the end value. The other half shows that the rate is held
        // there exactly and does not overshoot.
        StepFrames(50);
        EXPECT_EQ(amr.moveUnitsPerSecond->value.y, c.minimum) << "stops at the minimum";
        EXPECT_EQ(amr.moveUnitsPerSecond->value.x, 0.f);
        dim.Maximize();
        // With the mover enabled, ten frames would move the rate by 4 * 0.2 = 0.8, so an unchanged
        // value shows that the ramp paused.
        amr.SetEnabled(false);
        StepFrames(10);
        EXPECT_EQ(amr.moveUnitsPerSecond->value.y, c.maximum) << "a disabled mover is left alone";
        scene().Destroy(o);
    }
}

// The ramp adds 4 / 2 = 2 per second: 2 after 50 frames and 4 after 100.
TEST_F(MovementTest, IncreaseRampsBothRatesUpAndHoldsThem) {
    auto& o = Object();
    auto& m = o.AddComponent<IncrementalMoveAndRotate>();
    m.type = IncrementalType::Increase;
    m.secondsToMax = 2.f;
    m.moveUnitsPerSecond->value = {4.f, 4.f, 0.f};
    StepFrames(50);
    EXPECT_NEAR(m.MoveCurrent().x, 2.f, 1e-4f);
    EXPECT_NEAR(m.MoveCurrent().y, 2.f, 1e-4f);
    StepFrames(50);
    EXPECT_NEAR(m.MoveCurrent().x, 4.f, 1e-4f);
    EXPECT_NEAR(m.MoveCurrent().y, 4.f, 1e-4f);
    // After 100 additions rounding may leave the rate just beside 4. Further frames bring it to
    // the limit, which is why the checks can now be exact.
    StepFrames(100);
    EXPECT_EQ(m.MoveCurrent().x, 4.f);
    EXPECT_EQ(m.MoveCurrent().y, 4.f);
}

// Both axes fall by 2 per second and meet zero after 100 frames. From there x is held, while y
// goes on to -4, reached after 200.
TEST_F(MovementTest, DecreaseStopsXAtZeroButTakesYThroughToTheOppositeRate) {
    auto& o = Object();
    auto& m = o.AddComponent<IncrementalMoveAndRotate>();
    m.type = IncrementalType::Decrease;
    m.secondsToMax = 2.f;
    m.moveUnitsPerSecond->value = {4.f, 4.f, 0.f};
    StepFrames(1);
    // Sets the rates back to full, so the frames below are counted from (4, 4, 0) whatever the
    // first frame did.
    m.Reset();
    EXPECT_EQ(m.MoveCurrent(), glm::vec3(4.f, 4.f, 0.f));
    StepFrames(100);
    EXPECT_NEAR(m.MoveCurrent().x, 0.f, 1e-4f);
    EXPECT_NEAR(m.MoveCurrent().y, 0.f, 1e-4f);
    StepFrames(100);
    EXPECT_EQ(m.MoveCurrent().x, 0.f) << "x never changes sign";
    EXPECT_NEAR(m.MoveCurrent().y, -4.f, 1e-4f);
    // Time beyond the end of the ramp: y is held at exactly -4.
    StepFrames(50);
    EXPECT_EQ(m.MoveCurrent().y, -4.f);
}

// A ramp of 0.5 s would be complete after these 25 frames; stretched to one second it is half way,
// at 5 of 10. The raised value is also written back to the field.
TEST_F(MovementTest, RampsShorterThanASecondTakeOneSecond) {
    auto& o = Object();
    auto& m = o.AddComponent<IncrementalMoveAndRotate>();
    m.secondsToMax = 0.5f;
    m.rotateDegreesPerSecond->value = {0.f, 0.f, 10.f};
    StepFrames(25);
    EXPECT_NEAR(m.RotateCurrent().z, 5.f, 1e-4f);
    EXPECT_EQ(m.secondsToMax, 1.f);
}

TEST_F(MovementTest, SceneDataFillsTheSettingInPlace) {
    // The types have to be registered before the registry can find one by name.
    RegisterMovementTypes();
    const platform::TypeInfo* type = platform::TypeRegistry::Get().Find("AutoMoveAndRotate");
    ASSERT_NE(type, nullptr);
    const platform::MemberInfo* move = type->FindMember("moveUnitsPerSecond");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->kind, platform::MemberKind::Field);
    // The member is held through a shared pointer, but reflection declares it as the struct it
    // points to, so scene data describes the struct's fields directly.
    EXPECT_EQ(move->declaredType, &platform::TypeOf<Vector3andSpace>());

    platform::ObjectTemplate t;
    t.root.name = "Cloud";
    platform::ValueDesc setting;
    setting.kind = platform::ValueDesc::Kind::Struct;
    const auto& st = platform::TypeOf<Vector3andSpace>();
    setting.fields.push_back(
        {st.FindMember("value"),
         std::make_shared<platform::ValueDesc>(platform::ValueDesc::Of(platform::Value::Of(glm::vec3(1, 2, 3))))});
    setting.fields.push_back({st.FindMember("space"),
                              std::make_shared<platform::ValueDesc>(platform::ValueDesc::Of(platform::Value::Of(Space::World)))});
    t.root.Add<AutoMoveAndRotate>().Set("moveUnitsPerSecond", setting);
    // The stored values are written into the setting each clone's mover already has. Two clones
    // are made to show that they do not end up sharing one.
    auto& a = scene().Clone(t);
    auto& b = scene().Clone(t);
    auto* ma = a.GetComponent<AutoMoveAndRotate>();
    auto* mb = b.GetComponent<AutoMoveAndRotate>();
    EXPECT_EQ(ma->moveUnitsPerSecond->value, glm::vec3(1, 2, 3));
    EXPECT_EQ(ma->moveUnitsPerSecond->space, Space::World);
    EXPECT_NE(ma->moveUnitsPerSecond, mb->moveUnitsPerSecond) << "each clone has its own setting";
}

TEST_F(MovementTest, AnEmptySettingIsAClearError) {
    auto& m = Object().AddComponent<AutoMoveAndRotate>();
    // Leaves the mover with a null setting. Both the update and a read through reflection have to
    // report that as a logic_error.
    m.moveUnitsPerSecond.reset();
    EXPECT_THROW(StepFrames(1), std::logic_error);
    const platform::MemberInfo* move = platform::TypeOf<AutoMoveAndRotate>().FindMember("moveUnitsPerSecond");
    EXPECT_THROW(move->Get(platform::InstanceOf(m)), std::logic_error);
}

// The diminishing rate follows its mover's own time step: a mover on real time keeps lowering its
// rate while the time scale is 0, and one on scaled time lowers it at half speed at scale 0.5.
TEST_F(MovementTest, DiminishingFollowsTheTimeStepOfItsMover) {
    struct Case {
        bool ignoreTimescale;
        float timeScale;
        float afterHalfSecondOfFrames;
    };
    // The rate falls by 4 per second of the mover's time. 25 frames are 0.5 s of real time, giving
    // 4 - 2 = 2 at any scale; at scale 0.5 a scaled mover sees 0.25 s, giving 4 - 1 = 3.
    for (const Case& c : {Case{true, 0.f, 2.f}, Case{true, 0.5f, 2.f}, Case{false, 0.5f, 3.f}}) {
        SCOPED_TRACE(testing::Message() << "real time " << c.ignoreTimescale << ", scale " << c.timeScale);
        auto& o = Object();
        auto& amr = o.AddComponent<AutoMoveAndRotate>();
        amr.ignoreTimescale = c.ignoreTimescale;
        auto& dim = o.AddComponent<DiminishingMoveAndRotate>();
        dim.axis = Axis3D::Y;
        dim.maximum = 4.f;
        dim.minimum = 0.f;
        dim.secondsToMax = 1.f;
        // A mover on real time has no time step until its first update is over, so this frame
        // comes before Maximize and all 25 later frames count.
        StepFrames(1); // the mover's first update
        dim.Maximize();
        platform::Time::SetTimeScale(c.timeScale);
        StepFrames(25);
        EXPECT_NEAR(amr.moveUnitsPerSecond->value.y, c.afterHalfSecondOfFrames, 1e-3f);
        // Restored inside the loop, so the next case runs its first frame at normal scale.
        platform::Time::SetTimeScale(1.f);
        scene().Destroy(o);
    }
}

} // namespace

// A mover made again (a clone's mover built afresh when the clone is reused) takes the room of the
// settings its predecessor let go: its own settings are fresh and allocating them takes nothing,
// while a setting still shared elsewhere stays as it is.
TEST_F(MovementTest, AMoverMadeAgainTakesTheRoomOfTheSettingsLetGo) {
    auto& o = Object();
    auto* mover = &o.AddComponent<AutoMoveAndRotate>();
    mover->moveUnitsPerSecond->value = {1.f, 2.f, 3.f};
    mover->rotateDegreesPerSecond->space = Space::World;
    // This second holder keeps the rotate setting alive when the mover goes, so only the move
    // setting's room is let go.
    SharedVector3andSpace kept = mover->rotateDegreesPerSecond; // still held by someone else
    scene().Destroy(*mover);
    StepFrames(1);
    EXPECT_EQ(kept->space, Space::World);

    // Counting starts after the destruction and its frame, so it covers the two MakeSetting calls
    // and not the clean-up.
    testing_support::g_allocations = 0;
    testing_support::g_counting = true;
    {
        SharedVector3andSpace a = MakeSetting(); // the room of the mover's own move setting
        EXPECT_EQ(a->value, glm::vec3(0.f));
        EXPECT_EQ(a->space, Space::Self);
        // Leaves non-zero values behind in the room, so the check on b would notice a setting
        // handed out without being made fresh.
        a->value = {4.f, 4.f, 4.f};
    }
    // a has gone out of scope and let its room go again, so b needs no allocation either.
    SharedVector3andSpace b = MakeSetting();
    testing_support::g_counting = false;
    EXPECT_EQ(testing_support::g_allocations, 0);
    EXPECT_EQ(b->value, glm::vec3(0.f));
    // The rotate setting still has a holder, so its room must not be given to b; its space staying
    // World confirms that it was not overwritten.
    EXPECT_NE(b.get(), kept.get());
    EXPECT_EQ(kept->space, Space::World);
}
