// Hook order, activation, destruction and liveness of scene objects and components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {
std::vector<std::string> g_log;
std::string g_nextTag = "r"; // the tag the next Recorder takes, so its creation hooks already carry it

class Recorder : public Behaviour {
public:
    std::string tag = g_nextTag;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onPhysics;
    void OnCreate() override { g_log.push_back(tag + ".create"); }
    void OnEnable() override { g_log.push_back(tag + ".enable"); }
    void OnStart() override { g_log.push_back(tag + ".start"); }
    void OnPhysicsStep() override {
        g_log.push_back(tag + ".physics");
        if (onPhysics) onPhysics(*this);
    }
    void OnUpdate() override {
        g_log.push_back(tag + ".update");
        if (onUpdate) onUpdate(*this);
    }
    void OnLateUpdate() override { g_log.push_back(tag + ".late"); }
    void OnDisable() override { g_log.push_back(tag + ".disable"); }
    void OnDestroy() override { g_log.push_back(tag + ".destroy"); }
};

class Needy : public Behaviour {
    ZINTOR_REFLECT(Needy)
};
class Needed : public Behaviour {
    ZINTOR_REFLECT(Needed)
};
void Needy::DescribeType(TypeBuilder<Needy>& t) { t.Base<Behaviour>().Requires<Needed>(); }
class NeedyChild : public Needy {
    ZINTOR_REFLECT(NeedyChild)
};
void NeedyChild::DescribeType(TypeBuilder<NeedyChild>& t) { t.Base<Needy>(); }
void Needed::DescribeType(TypeBuilder<Needed>& t) { t.Base<Behaviour>(); }
// Final classes, one naming its own type and one that does not: lookups must find each exactly
// where a cast would.
class Sealed final : public Behaviour {
    ZINTOR_REFLECT(Sealed)
};
void Sealed::DescribeType(TypeBuilder<Sealed>& t) { t.Base<Behaviour>(); }
class SealedUnnamed final : public Needed {};
static_assert(kKnownExactly<Sealed>);
static_assert(!kKnownExactly<SealedUnnamed> && !kKnownExactly<Needed>);

class LifecycleTest : public testing_support::EngineTest {
protected:
    // 50 frames per second: exactly one physics step (0.02 s) per frame.
    LifecycleTest() : EngineTest(0.02) {}
    void SetUp() override {
        EngineTest::SetUp();
        g_log.clear();
    }
    Recorder& Add(SceneObject& o, std::string tag) {
        g_nextTag = std::move(tag);
        return o.AddComponent<Recorder>();
    }
};
} // namespace

TEST_F(LifecycleTest, HooksRunInTheirPhasesAndOrder) {
    auto& a = scene().CreateObject("A");
    Add(a, "a");
    auto& b = scene().CreateObject("B");
    Add(b, "b");
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
    g_log.clear();
    StepFrames(1);
    EXPECT_EQ(
        g_log,
        (std::vector<std::string>{"a.start", "b.start", "a.physics", "b.physics", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringAPhaseFirstRunsInTheNextPhase) {
    auto& a = scene().CreateObject("A");
    auto& ra = Add(a, "a");
    StepFrames(1);
    g_log.clear();
    bool spawned = false;
    ra.onPhysics = [&](Recorder& self) {
        if (spawned) return;
        spawned = true;
        auto& c = self.scene().CreateObject("C");
        g_nextTag = "c";
        c.AddComponent<Recorder>();
        g_nextTag = "b";
        self.gameObject().AddComponent<Recorder>(); // on the same object, during the phase
    };
    StepFrames(1);
    // Created inside a.physics: neither runs its physics step in this phase; both start and update after.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"a.physics", "c.create", "c.enable", "b.create", "b.enable", "a.update", "b.start",
                                        "b.update", "c.start", "c.update", "a.late", "b.late", "c.late"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersCreationUntilFirstActivation) {
    auto& parent = scene().CreateObject("P");
    parent.SetActive(false);
    auto& child = scene().CreateObject("C", &parent);
    Add(child, "c");
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    StepFrames(2);
    EXPECT_TRUE(g_log.empty());
    parent.SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.create", "c.enable"}));
    g_log.clear();
    parent.SetActive(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.disable"}));
    g_log.clear();
    auto& r = *child.GetComponent<Recorder>();
    r.SetEnabled(false); // no change while the object is inactive
    parent.SetActive(true);
    EXPECT_TRUE(g_log.empty());
    r.SetEnabled(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.enable"}));
}

TEST_F(LifecycleTest, DestroyedObjectIsGoneAtOnceAndReleasedAtFrameEnd) {
    auto& a = scene().CreateObject("A");
    auto& child = scene().CreateObject("Child", &a);
    auto& rc = Add(child, "child");
    Ref<Recorder> ref(rc);
    Ref<SceneObject> objRef(a);
    auto& killer = scene().CreateObject("Killer");
    auto& rk = Add(killer, "k");
    bool sawGoneInSameStep = false;
    std::size_t countDuringFrame = 0;
    rk.onUpdate = [&](Recorder&) {
        if (!objRef.alive()) return;
        scene().Destroy(a);
        sawGoneInSameStep = !ref.alive() && !objRef.alive();
        countDuringFrame = scene().objectCount();
    };
    StepFrames(1);
    EXPECT_TRUE(sawGoneInSameStep);
    EXPECT_EQ(countDuringFrame, 3u); // memory still held within the frame
    EXPECT_EQ(scene().objectCount(), 1u);
    EXPECT_THROW(ref->tag, MissingObjectError);
    EXPECT_THROW(objRef->name(), MissingObjectError);
    EXPECT_EQ(scene().Find("/A"), nullptr);
    // The destroyed child got its hooks, in order; "child.update" never ran after the kill.
    const auto disable = std::find(g_log.begin(), g_log.end(), "child.disable");
    const auto destroy = std::find(g_log.begin(), g_log.end(), "child.destroy");
    ASSERT_NE(disable, g_log.end());
    EXPECT_LT(disable, destroy);
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObject) {
    auto& a = scene().CreateObject("A");
    auto& r = Add(a, "a");
    Ref<Recorder> ref(r);
    scene().Destroy(r);
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
    StepFrames(1);
    EXPECT_TRUE(a.components().empty());
    EXPECT_TRUE(a.IsAlive());
}

TEST_F(LifecycleTest, RequiredComponentsComeFirstAndLookupsFindThem) {
    auto& a = scene().CreateObject("A");
    auto& needy = a.AddComponent<Needy>();
    ASSERT_EQ(a.components().size(), 2u);
    EXPECT_NE(dynamic_cast<Needed*>(a.components()[0]), nullptr);
    EXPECT_EQ(a.components()[1], &needy);
    EXPECT_EQ(a.GetComponent<Behaviour>(), a.components()[0]);
    auto& b = scene().CreateObject("B");
    b.AddComponent<NeedyChild>(); // what a base requires comes too
    EXPECT_NE(b.GetComponent<Needed>(), nullptr);
    EXPECT_EQ(a.GetComponents<Behaviour>().size(), 2u);
    auto& child = scene().CreateObject("C", &a);
    auto& inChild = child.AddComponent<Recorder>();
    EXPECT_EQ(a.GetComponentInChildren<Recorder>(), &inChild);
    child.SetActive(false);
    EXPECT_EQ(a.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(a.GetComponentInChildren<Recorder>(true), &inChild);
}

TEST_F(LifecycleTest, LookupsOfFinalTypesFindWhatACastWould) {
    auto& a = scene().CreateObject("A");
    a.AddComponent<Recorder>();
    auto& first = a.AddComponent<Sealed>();
    auto& second = a.AddComponent<Sealed>();
    auto& unnamed = a.AddComponent<SealedUnnamed>();
    EXPECT_EQ(a.GetComponent<Sealed>(), &first);
    EXPECT_EQ(a.GetComponent<SealedUnnamed>(), &unnamed);
    EXPECT_EQ(scene().CreateObject("Empty").GetComponent<Sealed>(), nullptr);
    // A destroyed one is passed over at once, before its memory goes at the end of the frame.
    scene().Destroy(first);
    EXPECT_EQ(a.GetComponent<Sealed>(), &second);
    scene().Destroy(second);
    EXPECT_EQ(a.GetComponent<Sealed>(), nullptr);
    EXPECT_EQ(a.GetComponent<SealedUnnamed>(), &unnamed);
}

TEST_F(LifecycleTest, SceneTeardownReportsDisableAndDestroy) {
    auto& a = scene().CreateObject("A");
    Add(a, "a");
    g_log.clear();
    engine().ResetScene();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.disable", "a.destroy"}));
}

TEST_F(LifecycleTest, ABehaviourStartsWhenItIsFirstEnabledHoweverLateThatIs) {
    auto& a = scene().CreateObject("A");
    Add(a, "a");
    auto& b = scene().CreateObject("B");
    auto& rb = Add(b, "b");
    rb.SetEnabled(false);
    StepFrames(3); // frames in which nothing waits for its start
    g_log.clear();
    // Enabled between frames: it starts at the frame's start, before the physics step.
    rb.SetEnabled(true);
    g_log.clear();
    StepFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b.start", "a.physics", "b.physics", "a.update", "b.update", "a.late", "b.late"}));
    // Enabled by another behaviour's update, after the frame's starts: it starts before its next
    // physics step; an object activated in the same update likewise.
    auto& c = scene().CreateObject("C");
    c.SetActive(false);
    Add(c, "c");
    auto& rd = Add(b, "d");
    rd.SetEnabled(false);
    g_log.clear();
    auto& ra = *a.GetComponent<Recorder>();
    bool done = false;
    ra.onUpdate = [&](Recorder&) {
        if (done) return;
        done = true;
        rd.SetEnabled(true);
        c.SetActive(true);
    };
    StepFrames(2);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"a.physics", "b.physics", "a.update",  "d.enable",  "c.create",  "c.enable", "b.update",
                                        "d.start",   "d.update",  "c.start",   "c.update",  "a.late",    "b.late",   "d.late",
                                        "c.late",    "a.physics", "b.physics", "d.physics", "c.physics", "a.update", "b.update",
                                        "d.update",  "c.update",  "a.late",    "b.late",    "d.late",    "c.late"}));
}

TEST_F(LifecycleTest, PhasesVisitObjectsInCreationOrderWhateverOrderTheirBehavioursCameIn) {
    auto& a = scene().CreateObject("A");
    auto& b = scene().CreateObject("B");
    Add(b, "b");
    StepFrames(1);
    // Added later, but to the older object: it runs first from its first phase on.
    Add(a, "a");
    // A third object, destroyed and released before a fourth one is made.
    auto& c = scene().CreateObject("C");
    Add(c, "c");
    StepFrames(1);
    scene().Destroy(c);
    StepFrames(1);
    auto& d = scene().CreateObject("D");
    Add(d, "d");
    g_log.clear();
    StepFrames(1);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"d.start", "a.physics", "b.physics", "d.physics", "a.update", "b.update", "d.update",
                                        "a.late", "b.late", "d.late"}));
}
