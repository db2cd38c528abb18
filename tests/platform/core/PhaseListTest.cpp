// The physics step, the update and the late update visit only the behaviours whose type has that
// hook; what runs, and in which order, is what a visit of every behaviour gives: objects by
// creation, components as added, OnStart before a behaviour's first hook wherever that falls,
// nothing born in a pass run by it, and enabling, disabling and destroying during a pass taking
// effect at once.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {
std::vector<std::string> g_log;
std::string g_nextTag;

// Logs its start and update only: the two phases have nothing to do for it.
class Quiet : public Behaviour {
public:
    std::string tag = g_nextTag;
    bool throwOnStart = false;
    std::function<void()> onUpdate;
    void OnStart() override {
        g_log.push_back(tag + ".start");
        if (throwOnStart) throw std::runtime_error("start failed");
    }
    void OnUpdate() override {
        g_log.push_back(tag + ".update");
        if (onUpdate) onUpdate();
    }
};

class Stepper : public Behaviour {
public:
    std::string tag = g_nextTag;
    std::function<void()> onStep;
    void OnStart() override { g_log.push_back(tag + ".start"); }
    void OnPhysicsStep() override {
        g_log.push_back(tag + ".step");
        if (onStep) onStep();
    }
    void OnLateUpdate() override { g_log.push_back(tag + ".late"); }
};

// Has Stepper's hooks without declaring any itself.
class Inheritor : public Stepper {};

// Has only a late update.
class LateOnly : public Behaviour {
public:
    std::string tag = g_nextTag;
    void OnLateUpdate() override { g_log.push_back(tag + ".late"); }
};

// A step that also runs Behaviour's own (empty) one.
class CallsBase : public Behaviour {
public:
    std::string tag = g_nextTag;
    void OnPhysicsStep() override {
        Behaviour::OnPhysicsStep();
        g_log.push_back(tag + ".step");
    }
};

// Built from a template, as the game's behaviours are.
class Ticker : public Behaviour {
    ZINTOR_REFLECT(Ticker)
public:
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
};
void Ticker::DescribeType(TypeBuilder<Ticker>& t) { t.Base<Behaviour>(); }

class PhaseListTest : public testing_support::EngineTest {
protected:
    PhaseListTest() : EngineTest(0.02) {} // one physics step per frame
    void SetUp() override {
        EngineTest::SetUp();
        g_log.clear();
    }
    template <class T> T& Add(const char* object, std::string tag) {
        SceneObject* o = scene().Find(object);
        if (!o) o = &scene().CreateObject(object);
        g_nextTag = std::move(tag);
        return o->AddComponent<T>();
    }
    std::vector<std::string> Frame() {
        g_log.clear();
        StepFrames(1);
        return g_log;
    }
};

using Log = std::vector<std::string>;
} // namespace

TEST_F(PhaseListTest, EachPhaseVisitsTheBehavioursWithItsHookInCreationAndAddedOrder) {
    Add<Quiet>("A", "q");
    Add<Inheritor>("A", "i");
    Add<LateOnly>("B", "l");
    Add<CallsBase>("B", "c");
    Add<Stepper>("C", "s");
    Add<Quiet>("A", "q2"); // added last, to the first object
    EXPECT_EQ(Frame(),
              (Log{"q.start", "i.start", "q2.start", "s.start", "i.step", "c.step", "s.step", "q.update", "q2.update", "i.late",
                   "l.late", "s.late"}));
    EXPECT_EQ(Frame(), (Log{"i.step", "c.step", "s.step", "q.update", "q2.update", "i.late", "l.late", "s.late"}));
}

// What a stepper's step does to the others, and the frame that follows. Objects A, B, C in that
// order; `q` is a Quiet on B that has never been enabled, `t` a Stepper on C.
TEST_F(PhaseListTest, ChangesMadeDuringAStepTakeEffectAsInAPassOverEveryBehaviour) {
    struct Case {
        const char* name;
        const char* stepperOn; // where the stepper that makes the change sits
        std::function<void(Quiet& q, Stepper& t)> change;
        Log frame;
    };
    const Case cases[] = {
        {"a waiting behaviour enabled ahead starts in this step",
         "A",
         [](Quiet& q, Stepper&) { q.SetEnabled(true); },
         {"s.step", "q.start", "t.step", "q.update", "s.late", "t.late"}},
        {"a waiting behaviour enabled behind starts at the update",
         "C",
         [](Quiet& q, Stepper&) { q.SetEnabled(true); },
         {"t.step", "s.step", "q.start", "q.update", "t.late", "s.late"}},
        {"a stepper disabled ahead misses its step", "A", [](Quiet&, Stepper& t) { t.SetEnabled(false); }, {"s.step", "s.late"}},
        {"a stepper destroyed ahead is gone at once",
         "A",
         [](Quiet&, Stepper& t) { t.scene().Destroy(t.gameObject()); },
         {"s.step", "s.late"}},
        {"a stepper and a waiting one added now wait for the next phase",
         "A",
         [](Quiet& q, Stepper&) {
             g_nextTag = "n";
             q.gameObject().AddComponent<Stepper>();
             g_nextTag = "m";
             q.gameObject().AddComponent<Quiet>();
         },
         {"s.step", "t.step", "n.start", "m.start", "m.update", "s.late", "n.late", "t.late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown(); // a fresh engine and scene for each case
        SetUp();
        scene().CreateObject("A");
        auto& q = Add<Quiet>("B", "q");
        q.SetEnabled(false);
        auto& t = Add<Stepper>("C", "t");
        auto& s = Add<Stepper>(c.stepperOn, "s");
        StepFrames(1);
        bool done = false;
        s.onStep = [&] {
            if (!done) c.change(q, t);
            done = true;
        };
        EXPECT_EQ(Frame(), c.frame);
    }
}

// A stepper (it has no update) that has never been enabled, enabled by a Quiet's update: the update
// pass starts it if it lies ahead, and only a started behaviour has its late update.
TEST_F(PhaseListTest, AWaitingBehaviourEnabledByAnUpdateStartsInItOnlyIfItLiesAhead) {
    struct Case {
        const char* name;
        const char* quietOn;
        Log frame, next;
    };
    const Case cases[] = {
        {"ahead", "A", {"q.update", "t.start", "t.late"}, {"t.step", "q.update", "t.late"}},
        {"behind", "C", {"q.update"}, {"t.start", "t.step", "q.update", "t.late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        scene().CreateObject("A");
        auto& t = Add<Stepper>("B", "t");
        t.SetEnabled(false);
        auto& q = Add<Quiet>(c.quietOn, "q");
        StepFrames(1);
        bool done = false;
        q.onUpdate = [&] {
            if (!done) t.SetEnabled(true);
            done = true;
        };
        EXPECT_EQ(Frame(), c.frame);
        EXPECT_EQ(Frame(), c.next);
    }
}

TEST_F(PhaseListTest, BehavioursLeftWaitingByAFailedStartStartInTheNextStep) {
    Add<Stepper>("A", "s");
    Add<Quiet>("B", "bad").throwOnStart = true;
    Add<Quiet>("C", "q");
    Add<Stepper>("D", "t");
    EXPECT_THROW(StepFrames(1), std::runtime_error);
    EXPECT_EQ(g_log, (Log{"s.start", "bad.start"}));
    // The next frame's starts find nothing new to start: its first step (it catches up two) starts
    // the rest, each at its place.
    EXPECT_EQ(Frame(),
              (Log{"s.step", "q.start", "t.start", "t.step", "s.step", "t.step", "bad.update", "q.update", "s.late", "t.late"}));
}

TEST_F(PhaseListTest, ClonesOfATemplateStepAlsoWhenTheirTreeIsReused) {
    ObjectTemplate t;
    t.name = t.root.name = "Ticking";
    t.root.Add<Ticker>();
    SceneObject& a = scene().Clone(t);
    StepFrames(2);
    EXPECT_EQ(a.GetComponent<Ticker>()->steps, 2);
    scene().Destroy(a);
    StepFrames(1);
    SceneObject& b = scene().Clone(t);
    ASSERT_EQ(&b, &a) << "the released tree was not reused";
    StepFrames(2);
    EXPECT_EQ(b.GetComponent<Ticker>()->steps, 2);
}
