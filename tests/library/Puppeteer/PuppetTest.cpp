// Puppets play one segment step per physics step (0.02 s here), end one step after their last
// change and take their changes back when stopped without KeepChanges.
#include <gtest/gtest.h>

#include <glm/vec3.hpp>
#include <memory>

#include "library/Puppeteer/NotImplementedError.h"
#include "library/Puppeteer/PositionTremble.h"
#include "library/Puppeteer/Puppeteer.h"
#include "library/Puppeteer/ScaleGlow.h"
#include "library/Puppeteer/ScaleIncrement.h"
#include "library/Puppeteer/ScalePop.h"
#include "library/Puppeteer/Segment.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "support/AllocationCounter.h"
#include "support/EngineFixture.h"

using namespace PlenkLibrary::Puppeteer;

namespace {

// Checks each axis without stopping, so one call reports all the axes that are off. The optional
// text names the moment in the play.
void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class PuppetTest : public testing_support::EngineTest {
protected:
    // A puppet of class P on a fresh object of the given local scale, begun by code before its
    // first update.
    template <class P> P& Add(glm::vec3 scale = glm::vec3(1.f)) {
        // The running number gives each puppet's object its own name within a test.
        platform::SceneObject& o = scene().CreateObject("Puppet" + std::to_string(++count));
        // The scale is set before the component is added, so the puppet never sees the object at
        // its default size.
        o.transform().SetLocalScale(scale);
        return o.AddComponent<P>();
    }
    int count = 0;
};

// An empty behaviour, used as an owner on which routines can be started.
class Host : public platform::Behaviour {};

TEST_F(PuppetTest, StepCountIsTheWholePhysicsStepsOfTheTimespanAndAtLeastOne) {
    // All step counts in these tests are worked out from this value, so a different physics step
    // stops the test here and not in a row of confusing failures.
    ASSERT_FLOAT_EQ(platform::Time::physicsStep(), 0.02f);
    struct Case {
        float timespan;
        int steps;
    };
    // 1 s / 0.02 s gives 50 steps and 0.03 s gives 1.5, cut down to 1. For 0.01 s, zero and a
    // negative time the whole steps would be 0 or less, and the minimum of one step applies.
    for (const Case c : {Case{1.f, 50}, Case{0.5f, 25}, Case{0.03f, 1}, Case{0.01f, 1}, Case{0.f, 1}, Case{-1.f, 1}}) {
        auto& p = Add<ScaleIncrement>();
        // Without this the end of the play would take the movement back, and the last position
        // check would find 0.
        p.KeepChanges = true;
        p.Begin(glm::vec3(1.f, 0.f, 0.f), c.timespan);
        StepPhysics(c.steps);
        EXPECT_NEAR(p.transform().localPosition().x, 1.f, 1e-5f) << "the whole value in " << c.steps << " steps";
        EXPECT_TRUE(p.Playing()) << "timespan " << c.timespan;
        // The last change and the end are separate steps: after c.steps the puppet still plays,
        // and one more step ends it and disables the component.
        StepPhysics(1);
        EXPECT_FALSE(p.Playing()) << "ends in the step after the last change, timespan " << c.timespan;
        EXPECT_FALSE(p.enabled());
        EXPECT_NEAR(p.transform().localPosition().x, 1.f, 1e-5f) << "KeepChanges: the change stays";
    }
}

TEST_F(PuppetTest, ScaleIncrementMovesThePositionNotTheScale) {
    auto& p = Add<ScaleIncrement>(glm::vec3(2.f));
    p.KeepChanges = true;
    // 0.1 s is five steps of 0.6 each along y.
    p.Begin(glm::vec3(0.f, 3.f, 0.f), 0.1f);
    StepPhysics(5);
    ExpectVecNear(p.transform().localPosition(), {0.f, 3.f, 0.f}, 1e-5f);
    // Exact comparison, because nothing should have written to the scale at all.
    EXPECT_EQ(p.transform().localScale(), glm::vec3(2.f));
}

TEST_F(PuppetTest, ScaleGlowOfMultiplierGrowsToThreeAndAHalfTimesOverFiftyStepsAndEndsInTheFiftyFirst) {
    // Three different scales, so that a multiplier applied with one axis's scale to all of them
    // would show.
    const glm::vec3 s(2.f, 1.f, 0.5f);
    auto& glow = Add<ScaleGlow>(s);
    // A plain number is a multiplier: Value becomes 1.25 times the current scale, here (2.5, 1.25,
    // 0.625). The form that takes a vector uses it as it is.
    glow.Begin(1.25f, 1.f);
    ExpectVecNear(glow.Value, 1.25f * s, 1e-6f, "Value is the multiplier times the scale at the call");
    // Fatal, since the next lines index both segments. Each one adds the whole Value, so the glow
    // grows by twice Value in total.
    ASSERT_EQ(glow.Segments().size(), 2u);
    EXPECT_EQ(glow.Segments()[0]->TotalSteps(), 25);
    EXPECT_EQ(glow.Segments()[1]->TotalSteps(), 25);

    StepPhysics(1);
    // 1.25 s spread over the 25 steps of a segment is 0.05 s per step; 25 of them make 2.25 s and
    // 50 make 3.5 s.
    ExpectVecNear(glow.transform().localScale(), 1.05f * s, 1e-5f, "each step adds 0.05 s");
    StepPhysics(24);
    ExpectVecNear(glow.transform().localScale(), 2.25f * s, 1e-5f, "first segment done");
    StepPhysics(25);
    ExpectVecNear(glow.transform().localScale(), 3.5f * s, 1e-5f, "after the 50th step");
    EXPECT_TRUE(glow.Playing());
    StepPhysics(1);
    EXPECT_FALSE(glow.Playing()) << "ends in the 51st step";
    EXPECT_FALSE(glow.enabled());
    // KeepChanges was left unset, so the 51st step, which adds nothing, puts the original scale
    // back.
    ExpectVecNear(glow.transform().localScale(), s, 1e-5f, "the end takes the swell back");
}

TEST_F(PuppetTest, ScaleGlowStepsFollowTheTimespanAndAShortOnePlaysTwoSteps) {
    struct Case {
        float timespan;
        int half;
    };
    // M = max(floor(t / 0.02), 2), H = max(floor(M / 2), 1): an odd M loses a step.
    for (const Case c : {Case{1.02f, 25}, Case{0.03f, 1}, Case{0.f, 1}, Case{-5.f, 1}, Case{0.1f, 2}}) {
        auto& glow = Add<ScaleGlow>();
        glow.KeepChanges = true;
        glow.Begin(glm::vec3(0.5f), c.timespan);
        ASSERT_EQ(glow.Segments().size(), 2u);
        // 1.02 s is 51 steps, halved to 25, so 50 are played. 0.1 s is 5 steps, halved to 2, so 4
        // are played. 0.03 s gives 1, is raised to 2, and leaves one step per segment.
        EXPECT_EQ(glow.Segments()[0]->TotalSteps(), c.half) << "timespan " << c.timespan;
        StepPhysics(2 * c.half);
        // Starting at 1, two segments of 0.5 each reach 2 however many steps they are spread over.
        ExpectVecNear(glow.transform().localScale(), glm::vec3(2.f), 1e-5f, "grows by twice Value");
        StepPhysics(1);
        EXPECT_FALSE(glow.Playing());
    }
}

TEST_F(PuppetTest, ASecondBeginQueuesBehindTheFirstAndPlayingStaysTrue) {
    auto& p = Add<ScaleIncrement>();
    p.KeepChanges = true;
    p.Begin(glm::vec3(1.f, 0.f, 0.f), 0.2f);
    // Does not replace the running play: its segment waits in the queue until the ten steps of the
    // first are done.
    p.Begin(glm::vec3(0.f, 1.f, 0.f), 0.2f);
    for (int i = 0; i < 10; ++i) {
        StepPhysics(1);
        EXPECT_TRUE(p.Playing());
    }
    ExpectVecNear(p.transform().localPosition(), {1.f, 0.f, 0.f}, 1e-5f, "the first play first");
    for (int i = 0; i < 10; ++i) {
        StepPhysics(1);
        // The second segment takes its first step in the physics step right after the last one of
        // the first, which the position check after this loop depends on.
        EXPECT_TRUE(p.Playing()) << "no idle step between segments";
    }
    ExpectVecNear(p.transform().localPosition(), {1.f, 1.f, 0.f}, 1e-5f);
    // Both plays take 20 steps, and the end comes once, in the 21st, not between them.
    StepPhysics(1);
    EXPECT_FALSE(p.Playing());
    EXPECT_EQ(p.Played().size(), 2u);
}

TEST_F(PuppetTest, StoppedInTheMiddleTheSegmentResumesWhereItStoppedAtTheNextBegin) {
    auto& p = Add<ScaleIncrement>();
    p.KeepChanges = true;
    // Ten steps of 0.1 each, so the four steps below bring it to 0.4.
    p.Begin(glm::vec3(1.f, 0.f, 0.f), 0.2f);
    StepPhysics(4);
    p.Stop();
    EXPECT_FALSE(p.Playing());
    EXPECT_FALSE(p.enabled());
    StepPhysics(3);
    ExpectVecNear(p.transform().localPosition(), {0.4f, 0.f, 0.f}, 1e-5f, "stopped: nothing moves");
    // Stop keeps the interrupted segment as the current one, with its step count, so that a later
    // Begin can carry on from there.
    ASSERT_NE(p.CurrentSegment(), nullptr);
    EXPECT_EQ(p.CurrentSegment()->CurrentStep(), 4);

    p.Begin(glm::vec3(0.f, 1.f, 0.f), 0.2f);
    // Six of the ten steps were left, so x reaches 1 before the new segment moves y.
    StepPhysics(6);
    ExpectVecNear(p.transform().localPosition(), {1.f, 0.f, 0.f}, 1e-5f, "the interrupted segment finishes first");
    StepPhysics(10);
    ExpectVecNear(p.transform().localPosition(), {1.f, 1.f, 0.f}, 1e-5f);
}

TEST_F(PuppetTest, StopWithoutKeepChangesTakesBackOnlyWhatWasNotTakenBackBefore) {
    const glm::vec3 s(1.f);
    auto& glow = Add<ScaleGlow>(s);
    glow.Begin(1.25f, 1.f); // 0.05 per step
    // Ten steps of 0.05 make the 0.5 that Stop then has to take back.
    StepPhysics(10);
    ExpectVecNear(glow.transform().localScale(), 1.5f * s, 1e-5f);
    glow.Stop();
    ExpectVecNear(glow.transform().localScale(), s, 1e-5f, "Stop takes the swell back");

    // The interrupted segment resumes (15 steps), then the rest of the first play and a second one.
    glow.Begin();
    // Three are waiting: the second segment of the first play and the two of the new one. The
    // interrupted segment is the current one and is not counted in the queue.
    ASSERT_EQ(glow.Segments().size(), 3u);
    StepPhysics(15 + 25 + 50);
    // The 15 steps left add 0.75, the second segment 1.25 and the new play 2.5. The 0.5 from
    // before the stop is gone already. The tolerance is wider because 90 small additions have
    // built up rounding.
    ExpectVecNear(glow.transform().localScale(), s * (1.f + 0.75f + 1.25f + 2.5f), 1e-4f);
    StepPhysics(1);
    EXPECT_FALSE(glow.Playing());
    // Just the 4.5 added since the stop is taken back. Subtracting the first 0.5 once more would
    // leave the scale at 0.5.
    ExpectVecNear(glow.transform().localScale(), s, 1e-5f, "back where it began, not below");

    // Stopping an idle puppet again changes nothing.
    glow.Stop();
    ExpectVecNear(glow.transform().localScale(), s, 1e-5f);
}

TEST_F(PuppetTest, APuppetEnabledInTheSceneBeginsWithItsSceneValuesBeforeItsFirstUpdate) {
    platform::ObjectTemplate t;
    t.name = "Label";
    // The fields are given by name, as a scene would supply them. 0.1 s is 5 steps, halved to 2
    // for each segment.
    t.root.Add<ScaleGlow>().Set("Value", glm::vec3(0.25f)).Set("Timespan", 0.1f);
    auto& glow = *scene().Clone(t).GetComponent<ScaleGlow>();
    // Cloning by itself starts nothing; the automatic begin comes with the first update.
    EXPECT_FALSE(glow.Playing());
    StepPhysics(4); // two segments of two steps
    EXPECT_TRUE(glow.Playing());
    // Two segments of 0.25 each on top of a scale of 1.
    ExpectVecNear(glow.transform().localScale(), glm::vec3(1.5f), 1e-5f);
    StepPhysics(1);
    EXPECT_FALSE(glow.Playing());

    // One begun by code before its first update plays once, not twice.
    auto& once = Add<ScaleIncrement>();
    once.KeepChanges = true;
    once.Begin(glm::vec3(1.f, 0.f, 0.f), 0.02f);
    // The play takes one step and its end another. The extra step leaves room for a wrongly
    // repeated automatic begin to show.
    StepPhysics(3);
    EXPECT_EQ(once.Played().size(), 1u);
    ExpectVecNear(once.transform().localPosition(), {1.f, 0.f, 0.f}, 1e-6f);
}

TEST_F(PuppetTest, ALoopingPuppetBeginsAgainAfterItsDelayUnlessBegunMeanwhile) {
    auto& p = Add<ScaleIncrement>();
    p.KeepChanges = true;
    p.Looping = true;
    p.LoopDelay = 0.5f;
    p.Begin(glm::vec3(1.f, 0.f, 0.f), 0.2f);
    // Ten steps of movement and the one that ends the play; the delay counts from there.
    StepPhysics(11);
    EXPECT_FALSE(p.Playing());
    StepSeconds(0.45);
    EXPECT_FALSE(p.Playing()) << "still waiting";
    // 0.45 s was still short of the delay of 0.5 s, and 0.55 s is past it.
    StepSeconds(0.1);
    EXPECT_TRUE(p.Playing()) << "begun again";
    while (p.Playing()) StepPhysics(1);
    // Each play moves by 1 and the changes are kept, so the restart continues from where the first
    // play ended.
    ExpectVecNear(p.transform().localPosition(), {2.f, 0.f, 0.f}, 1e-5f);

    // Now begun from elsewhere during the delay: the restart finds it playing and does nothing.
    ASSERT_FALSE(p.Playing());
    StepSeconds(0.1);
    // One second long, so this play is still running when the pending delay runs out 0.4 s later.
    p.Begin(glm::vec3(0.f, 1.f, 0.f), 1.f);
    StepSeconds(0.5);
    EXPECT_TRUE(p.Playing());
    // Segments() lists what is waiting, without the current segment, so a restart that had begun
    // again would leave an entry here.
    EXPECT_TRUE(p.Segments().empty()) << "nothing queued by the restart";
}

TEST_F(PuppetTest, ALoopingPuppetDeactivatedDuringItsDelayDoesNotBeginAgain) {
    auto& p = Add<ScaleIncrement>();
    p.Looping = true;
    p.LoopDelay = 0.2f;
    p.Begin(glm::vec3(1.f, 0.f, 0.f), 0.02f);
    StepPhysics(2);
    // Happens inside the 0.2 s delay, which began when the second step ended the play.
    // Deactivating the object drops the waiting restart.
    p.gameObject().SetActive(false);
    StepSeconds(0.1);
    p.gameObject().SetActive(true);
    // Long enough for the old delay to have run out, and also for a whole new one counted from the
    // reactivation.
    StepSeconds(0.3);
    EXPECT_FALSE(p.Playing());
}

TEST_F(PuppetTest, ATrembleDrawsEachAxisFromItsOwnRandomPointAndTheStepsAddUp) {
    auto& tremble = Add<PositionTremble>();
    tremble.KeepChanges = true;
    const glm::vec3 v(1.f, 2.f, 3.f);

    // The expected path is drawn first from a known seed, and the same seed is set again before
    // the tremble runs. Nothing else may draw random numbers in between.
    platform::Random::InitState(77);
    glm::vec3 expected(0.f);
    for (int step = 0; step < 3; ++step) {
        // Three points per step, of which x, y and z are each taken from a different one. Drawing
        // them in separate statements fixes their order, which arguments within one call would
        // not.
        const glm::vec3 a = platform::Random::InsideUnitSphere();
        const glm::vec3 b = platform::Random::InsideUnitSphere();
        const glm::vec3 c = platform::Random::InsideUnitSphere();
        expected += glm::vec3(v.x * a.x, v.y * b.y, v.z * c.z);
    }
    platform::Random::InitState(77);
    // Ten steps long, so after three the tremble is still in the middle and no end step
    // interferes.
    tremble.Begin(v, 0.2f);
    StepPhysics(3);
    ExpectVecNear(tremble.transform().localPosition(), expected, 1e-5f);
}

TEST_F(PuppetTest, SegmentsChangeTheirPropertyAndAnUnknownTypeOnlyCounts) {
    auto& o = scene().CreateObject("Target");
    Segment rotation(o.transform(), Segment::SegmentType::Rotation, glm::vec3(0.f, 0.f, 30.f), 3, &Segment::ConstantMultiplier);
    // Driven directly, without a puppet: each step turns by 30 / 3 = 10 degrees about z.
    for (int i = 0; i < 3; ++i) rotation.Step();
    EXPECT_NEAR(o.transform().localEulerAngles().z, 30.f, 1e-3f);
    EXPECT_EQ(rotation.CurrentStep(), 3);
    rotation.Step(); // the segment itself never stops: its puppet does
    EXPECT_EQ(rotation.CurrentStep(), 4);
    // A fourth step past the planned three adds another 10 degrees.
    EXPECT_NEAR(o.transform().localEulerAngles().z, 40.f, 1e-3f);

    Segment unknown(o.transform(), static_cast<Segment::SegmentType>(7), glm::vec3(2.f), 2, &Segment::ConstantMultiplier);
    // Taken just before the unknown segment runs, as the reference for finding that it moved and
    // scaled nothing.
    const glm::vec3 pos = o.transform().localPosition(), scale = o.transform().localScale();
    unknown.Step();
    unknown.Step();
    EXPECT_EQ(unknown.CurrentStep(), 2);
    // Two steps of 1 each still add up, so count and total advance even when there is no property
    // to write to.
    EXPECT_EQ(unknown.AccumulatedValue(), Vector3d(2.0, 2.0, 2.0));
    EXPECT_EQ(o.transform().localPosition(), pos);
    EXPECT_EQ(o.transform().localScale(), scale);

    // A target destroyed meanwhile is a caller error.
    Segment orphan(o.transform(), Segment::SegmentType::Position, glm::vec3(1.f), 2, &Segment::ConstantMultiplier);
    // The segment refers to its target's transform without keeping the object alive, so the next
    // step has to notice the loss and throw.
    scene().Destroy(o);
    EXPECT_THROW(orphan.Step(), platform::MissingObjectError);
}

TEST_F(PuppetTest, Vector3dWidensExactlyAndRoundsBackToTheNearestFloat) {
    const Vector3d wide(glm::vec3(0.1f, -2.5f, 1e-8f));
    // Compared with 0.1f widened, not with the double 0.1: the float differs slightly from 0.1,
    // and widening must keep exactly that value.
    EXPECT_EQ(wide.x, static_cast<double>(0.1f));
    const Vector3d sum = wide + Vector3d(1.0, 0.0, 0.0);
    // The sum is formed in double and rounded to float once, at the conversion back.
    EXPECT_EQ(static_cast<glm::vec3>(sum).x, static_cast<float>(1.0 + static_cast<double>(0.1f)));
    EXPECT_EQ(Vector3d::zero(), Vector3d(0.0, 0.0, 0.0));
}

TEST_F(PuppetTest, ScalePopGrowsToItsPeakThenShrinksBackAndEnds) {
    auto& pop = Add<ScalePop>(glm::vec3(2.f));
    pop.Timespan = 0.2f; // 10 steps: 5 growing, 5 shrinking
    // Here 1.5 is the peak itself as a factor of the resting scale: 2 * 1.5 = 3. A glow given the
    // same number would grow by it twice instead.
    pop.Begin(1.5f);
    EXPECT_EQ(pop.GrowthSteps(), 5);
    EXPECT_EQ(pop.TotalSteps(), 10);
    StepPhysics(5);
    ExpectVecNear(pop.transform().localScale(), glm::vec3(3.f), 1e-5f, "the peak");
    StepPhysics(5);
    ExpectVecNear(pop.transform().localScale(), glm::vec3(2.f), 1e-5f, "back down");
    // As with the segment puppets, the last change and the end fall in separate steps.
    EXPECT_TRUE(pop.Playing());
    StepPhysics(1);
    EXPECT_FALSE(pop.Playing());
    ExpectVecNear(pop.transform().localScale(), glm::vec3(2.f), 1e-6f);
}

TEST_F(PuppetTest, ScalePopStoppedOrBegunAgainMidwayTakesItsGrowthBack) {
    auto& pop = Add<ScalePop>();
    pop.Timespan = 0.2f;
    pop.Begin(2.f);
    // Three of the five growing steps, so the pop is interrupted before its peak.
    StepPhysics(3);
    EXPECT_GT(pop.transform().localScale().x, 1.5f);
    pop.Begin(2.f); // restarts from the resting scale
    StepPhysics(5);
    // Had the second pop started from the half-grown scale, its peak would lie above 2.
    ExpectVecNear(pop.transform().localScale(), glm::vec3(2.f), 1e-5f, "the new pop's peak, from scale 1");
    pop.Stop();
    ExpectVecNear(pop.transform().localScale(), glm::vec3(1.f), 1e-5f);
}

TEST_F(PuppetTest, ScalePopWithoutSetUpEndsAtOnceAndRefusesTheSegmentForms) {
    auto& idle = Add<ScalePop>();
    // Enabled without a Begin, so there are no steps to play and the first physics step disables
    // it again.
    idle.SetEnabled(true);
    StepPhysics(1);
    EXPECT_FALSE(idle.enabled()) << "no set-up: ends in its first physics step";

    auto& pop = Add<ScalePop>();
    // Disabled beforehand, so the last check shows that the refused Begin did not enable it on its
    // way to the error.
    pop.SetEnabled(false);
    EXPECT_THROW(pop.Begin(glm::vec3(3.f), 4.f), NotImplementedError);
    // The failed call is not free of effects: Value and Timespan keep the new numbers, although
    // nothing plays.
    EXPECT_EQ(pop.Value, glm::vec3(3.f)) << "Value and Timespan are replaced before the error";
    EXPECT_EQ(pop.Timespan, 4.f);
    EXPECT_FALSE(pop.Playing());
    EXPECT_FALSE(pop.enabled());

    // Enabled in a scene, its automatic begin fails without stopping the game.
    platform::ObjectTemplate t;
    t.root.Add<ScalePop>();
    scene().Clone(t);
    // The automatic begin uses the refused form. Its error must be dealt with inside the step and
    // not reach the caller.
    EXPECT_NO_THROW(StepPhysics(2));
}

TEST_F(PuppetTest, ALoopingScalePopPopsAgainAfterItsDelay) {
    auto& pop = Add<ScalePop>();
    pop.Timespan = 0.1f;
    pop.Looping = true;
    pop.LoopDelay = 0.2f;
    pop.Begin(3.f);
    // 0.1 s is five steps, and the sixth ends the pop and starts the delay.
    StepPhysics(6);
    EXPECT_FALSE(pop.Playing());
    StepSeconds(0.25);
    EXPECT_TRUE(pop.Playing());
    // The restart has no argument to go by, so the multiplier of the first Begin has to be
    // remembered.
    EXPECT_EQ(pop.Multiplier, 3.f);
}

TEST_F(PuppetTest, PuppeteerRoutinesAddThePuppetStartItAndFinishAfterThePlay) {
    // A separate object runs the routines, which shows that the puppet lands on the label the
    // Puppeteer was made for and not on the object that runs them.
    auto& host = scene().CreateObject("Host").AddComponent<Host>();
    auto& label = scene().CreateObject("Label");
    label.transform().SetLocalScale(glm::vec3(2.f));
    auto& labelHost = label.AddComponent<Host>();
    const Puppeteer puppeteer(labelHost);

    platform::Routine routine = puppeteer.ScaleGlow(1.25f, 0.2f);
    EXPECT_EQ(label.GetComponent<ScaleGlow>(), nullptr) << "creating the routine runs nothing";
    // The routine runs at once up to its first wait, so the puppet is there and playing when this
    // call returns.
    const platform::RoutineHandle running = host.StartRoutine(std::move(routine));
    auto* glow = label.GetComponent<ScaleGlow>();
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->Playing());
    EXPECT_FALSE(glow->Looping);
    // The multiplier 1.25 times the label's scale of 2.
    ExpectVecNear(glow->Value, glm::vec3(2.5f), 1e-6f);
    StepPhysics(10);
    EXPECT_TRUE(running.IsRunning());
    // 0.2 s is ten steps, five per segment, and the two segments together add twice 2.5 to the
    // scale of 2.
    ExpectVecNear(label.transform().localScale(), glm::vec3(2.f + 2.f * 2.5f), 1e-4f);
    StepPhysics(1);
    EXPECT_FALSE(glow->Playing());
    // The play ends in a physics step, but the routine resumes with the frames, so one frame has
    // to pass before it can finish.
    StepFrames(1);
    EXPECT_FALSE(running.IsRunning()) << "finishes in the first frame after the play";

    // The existing puppet is reused; a tremble keeps its wander only when asked to.
    host.StartRoutine(puppeteer.ScaleGlow(1.f, 0.02f));
    EXPECT_EQ(label.GetComponents<ScaleGlow>().size(), 1u);

    const glm::vec3 start = label.transform().localPosition();
    host.StartRoutine(puppeteer.PositionTremble(glm::vec3(1.f), 0.1f, false));
    // Three of the five steps, while the wander is still applied.
    StepPhysics(3);
    EXPECT_NE(label.transform().localPosition(), start);
    // The five steps of the tremble and its end step fit into the eight run in total, so the
    // wander has been taken back by now.
    StepPhysics(5);
    ExpectVecNear(label.transform().localPosition(), start, 1e-5f, "taken back at the end");
    host.StartRoutine(puppeteer.PositionTremble(glm::vec3(1.f), 0.1f, true));
    StepPhysics(8);
    EXPECT_NE(label.transform().localPosition(), start) << "kept";

    host.StartRoutine(puppeteer.ScaleIncrement(glm::vec3(0.f, 1.f, 0.f), 0.04f));
    host.StartRoutine(puppeteer.ScalePop(1.5f));
    EXPECT_NE(label.GetComponent<ScaleIncrement>(), nullptr);
    EXPECT_TRUE(label.GetComponent<ScalePop>()->Playing());
}

} // namespace

// The end panel's glow plays once per new best, stopped and begun again: each play after the first
// builds its segments in the finished ones already taken back (allocating nothing) and plays
// exactly as the first did, from the scale it was taken back to.
TEST_F(PuppetTest, AGlowPlayedAgainReusesItsTakenBackSegments) {
    auto& glow = Add<ScaleGlow>(glm::vec3(2.f));
    for (int play = 0; play < 4; ++play) {
        SCOPED_TRACE(play);
        // On the first pass the glow has not begun yet, and on later ones it has already ended, so
        // this changes nothing.
        glow.Stop();
        // Counting covers just the Begin call; the physics steps and the checks may allocate.
        testing_support::g_allocations = 0;
        testing_support::g_counting = true;
        glow.Begin(0.25f, 0.08f); // two segments of two steps, each adding 0.5
        testing_support::g_counting = false;
        // The first play has to create its segments, so the rule starts with the second.
        if (play > 0) {
            EXPECT_EQ(testing_support::g_allocations, 0);
        }
        StepPhysics(4);
        // The multiplier 0.25 on a scale of 2 gives 0.5 per segment, and two segments lead from 2
        // to 3.
        ExpectVecNear(glow.transform().localScale(), glm::vec3(3.f), 1e-5f, "at its peak");
        StepPhysics(1);
        EXPECT_FALSE(glow.Playing());
        ExpectVecNear(glow.transform().localScale(), glm::vec3(2.f), 1e-5f, "taken back when it ends");
        EXPECT_LE(glow.Played().size(), 2u) << "the list of played segments does not grow with each play";
    }
    // A segment someone else still holds is never built over.
    std::shared_ptr<Segment> held = glow.Played().back();
    // Remembered while the test holds a shared pointer to a finished segment, which makes that
    // segment unavailable for reuse.
    const Vector3d heldTotal = held->TotalValue();
    glow.Begin(0.5f, 0.08f);
    EXPECT_EQ(held->TotalValue(), heldTotal);
    // A segment rebuilt for the new play would have been set back to its first step.
    EXPECT_EQ(held->CurrentStep(), held->TotalSteps());
}

// Cancel, unlike Stop, forgets what was still to play: a glow cut short (its panel hidden by a
// quick restart) and begun again swells exactly as a fresh one, no further. With its segments made
// ahead, neither the first play nor the ones after a cancel allocate.
TEST_F(PuppetTest, ACancelledGlowStartsAfreshWithoutAllocating) {
    auto& glow = Add<ScaleGlow>(glm::vec3(2.f));
    // Makes the segments of one play ahead of time, which is why even the first pass of the loop
    // is held to zero allocations.
    glow.ReserveSegments(ScaleGlow::kSegmentsPerPlay);
    for (int play = 0; play < 3; ++play) {
        SCOPED_TRACE(play);
        testing_support::g_allocations = 0;
        testing_support::g_counting = true;
        // Called before any play on the first pass, and on the later ones in the middle of a play.
        // Its segments must be free again right away for the Begin that follows.
        glow.Cancel();
        glow.Begin(0.25f, 0.08f); // two segments of two steps, each adding 0.5
        testing_support::g_counting = false;
        EXPECT_EQ(testing_support::g_allocations, 0);
        // After a Stop, the interrupted segment would still be the current one and would play out
        // first. Cancel drops it, so the queue holds the new pair and nothing else.
        ASSERT_EQ(glow.Segments().size(), 2u) << "nothing left over from the play cut short";
        StepPhysics(3); // cut short in its second segment
        // Three steps of 0.25 from a scale of 2. Growth left over from the previous pass would
        // push this higher.
        ExpectVecNear(glow.transform().localScale(), glm::vec3(2.75f), 1e-5f, "on its way up");
    }
    // Cuts off the last play of the loop, so that its effects can be checked without a Begin right
    // behind it.
    glow.Cancel();
    ExpectVecNear(glow.transform().localScale(), glm::vec3(2.f), 1e-5f, "taken back");
    EXPECT_TRUE(glow.Segments().empty());
    EXPECT_EQ(glow.CurrentSegment(), nullptr);
    EXPECT_FALSE(glow.Playing());
    glow.Begin(0.25f, 0.08f);
    // Four steps are the whole play, so the peak of 3 shows that no remainder of a cancelled play
    // was added.
    StepPhysics(4);
    ExpectVecNear(glow.transform().localScale(), glm::vec3(3.f), 1e-5f, "a whole swell, no further");
    StepPhysics(1);
    EXPECT_FALSE(glow.Playing());
    ExpectVecNear(glow.transform().localScale(), glm::vec3(2.f), 1e-5f);
}
