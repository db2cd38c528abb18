// Singleton slots: claimed once from the creation hook, or created on first demand.
#include <gtest/gtest.h>

#include "CapturedLog.h"
#include "library/Singleton.h"
#include "platform/core/Behaviour.h"
#include "support/EngineFixture.h"

using namespace platform;
using foundation_test::CapturedLog;
using PlenkLibrary::Singleton;

namespace {

// A singleton that claims its slot on creation, like the game's managers.
class Jukebox : public Behaviour {
    ZINTOR_REFLECT(Jukebox)
public:
    // Static, so it outlives the scene of a test; the slot counts as empty once its component is
    // destroyed.
    static Ref<Jukebox> instance;
    bool claimed = false;
    int setUps = 0;
    void OnCreate() override {
        // True just for the call that takes the slot. A rival gets false and is destroyed, so
        // set-up work has to depend on this result.
        claimed = Singleton<Jukebox>::AssignOnAwake(this, instance);
        if (claimed) ++setUps;
    }
};
Ref<Jukebox> Jukebox::instance;
void Jukebox::DescribeType(TypeBuilder<Jukebox>& t) { t.Base<Behaviour>(); }

// A singleton whose accessor never comes back empty, like Game.Instance.
class Conductor : public Behaviour {
    ZINTOR_REFLECT(Conductor)
public:
    static Ref<Conductor> instance;
    static int created;
    static Conductor& Instance() {
        // Fills an empty slot with a component found in the scene or a new one, so the dereference
        // below has a target.
        Singleton<Conductor>::AssignOnCall(instance);
        return *instance;
    }
    void OnCreate() override {
        // Counts components placed by a test as well as those made on demand.
        ++created;
        Singleton<Conductor>::AssignOnAwake(this, instance);
    }
};
Ref<Conductor> Conductor::instance;
int Conductor::created = 0;
void Conductor::DescribeType(TypeBuilder<Conductor>& t) { t.Base<Behaviour>(); }

class SingletonTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The count is static and would otherwise carry over from the test before.
        Conductor::created = 0;
    }
};

TEST_F(SingletonTest, SameComponentTwiceClaimsOnceAndSaysNothing) {
    CapturedLog log;
    SceneObject& o = scene().CreateObject("Audio");
    Jukebox& box = o.AddComponent<Jukebox>();
    EXPECT_TRUE(box.claimed);
    EXPECT_EQ(Jukebox::instance.raw(), &box);
    EXPECT_TRUE(o.survivesSceneChanges());

    // The holder also gets false when it asks again, but unlike a rival it stays alive and nothing
    // is logged.
    EXPECT_FALSE(Singleton<Jukebox>::AssignOnAwake(&box, Jukebox::instance));
    EXPECT_TRUE(box.IsAlive());
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(SingletonTest, SecondComponentIsReportedAndDestroyedFirstStays) {
    CapturedLog log;
    SceneObject& a = scene().CreateObject("A");
    Jukebox& first = a.AddComponent<Jukebox>();
    SceneObject& b = scene().CreateObject("B");
    Jukebox& second = b.AddComponent<Jukebox>();

    // The second component was destroyed inside AddComponent but is not released until a frame
    // runs, so it can still be read here.
    EXPECT_FALSE(second.claimed);
    EXPECT_EQ(second.setUps, 0);
    EXPECT_FALSE(second.IsAlive());
    EXPECT_TRUE(b.IsAlive()) << "only the component goes, its scene object stays";
    EXPECT_FALSE(b.survivesSceneChanges());
    EXPECT_EQ(Jukebox::instance.raw(), &first);
    EXPECT_TRUE(Jukebox::instance.alive());
    const std::vector<CapturedLog::Message> expected{
        {spdlog::level::warn, "Attempt to decalre Singleton of type Jukebox multiple times."}};
    EXPECT_EQ(log.Messages(), expected);

    StepFrames(1); // the destroyed component is released; the slot is untouched
    EXPECT_EQ(Jukebox::instance.raw(), &first);
}

TEST_F(SingletonTest, SlotOfADestroyedInstanceIsEmptyAgain) {
    SceneObject& a = scene().CreateObject("A");
    a.AddComponent<Jukebox>();
    // Destroying the object is enough: nobody resets the slot, yet the next component claims it as
    // if it were new.
    scene().Destroy(a);
    EXPECT_FALSE(Jukebox::instance.alive());

    Jukebox& next = scene().CreateObject("B").AddComponent<Jukebox>();
    EXPECT_TRUE(next.claimed);
    EXPECT_EQ(Jukebox::instance.raw(), &next);
}

TEST_F(SingletonTest, DestroyedCallerIsReportedAsAnError) {
    SceneObject& a = scene().CreateObject("A");
    Jukebox& box = a.AddComponent<Jukebox>();
    scene().Destroy(box);
    ASSERT_FALSE(Jukebox::instance.alive());

    // Created after the first claim, so it holds just what the call on the destroyed component
    // logs. That component is still readable, as no frame has run since.
    CapturedLog log;
    Singleton<Jukebox>::AssignOnAwake(&box, Jukebox::instance);
    const auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, spdlog::level::err);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // that leaves the rest of the text open.
    EXPECT_EQ(messages[0].text.rfind("Attempt to create Singleton of type Jukebox", 0), 0u) << messages[0].text;
    EXPECT_FALSE(Jukebox::instance.alive()) << "a destroyed component never counts as the instance";

    // A null caller is an argument error and throws, whereas a destroyed one is logged.
    EXPECT_THROW(Singleton<Jukebox>::AssignOnAwake(nullptr, Jukebox::instance), std::invalid_argument);
}

TEST_F(SingletonTest, FirstDemandCreatesAnObjectNamedAfterTheClass) {
    ASSERT_EQ(scene().Find("/Conductor"), nullptr);
    Conductor& first = Conductor::Instance();
    SceneObject* made = scene().Find("/Conductor");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&first.gameObject(), made);
    EXPECT_TRUE(made->survivesSceneChanges());
    EXPECT_EQ(Conductor::created, 1);

    EXPECT_EQ(&Conductor::Instance(), &first);
    // False because the slot was already filled; the call neither creates nor replaces anything.
    EXPECT_FALSE(Singleton<Conductor>::AssignOnCall(Conductor::instance));
    EXPECT_EQ(Conductor::created, 1);
    EXPECT_EQ(scene().objectCount(), 1u);
}

TEST_F(SingletonTest, DemandFindsTheComponentTheSceneAlreadyHas) {
    Conductor& placed = scene().CreateObject("Stage").AddComponent<Conductor>();
    EXPECT_EQ(&Conductor::Instance(), &placed);
    EXPECT_EQ(scene().Find("/Conductor"), nullptr);

    // Empties both the slot and the scene, so the next demand finds nothing and has to make its
    // own object.
    scene().Destroy(placed.gameObject());
    Conductor& again = Conductor::Instance();
    EXPECT_NE(&again, &placed);
    EXPECT_EQ(&again.gameObject(), scene().Find("/Conductor"));
}

// A kind of Jukebox: the warning names the class of the component that tried to take the slot.
class LoudJukebox : public Jukebox {
    ZINTOR_REFLECT(LoudJukebox)
};
// The creation hook is inherited, so this class competes for the same slot through
// Singleton<Jukebox>; the name in the warning therefore has to come from the object, not from the
// template argument.
void LoudJukebox::DescribeType(TypeBuilder<LoudJukebox>& t) { t.Base<Jukebox>(); }

// A singleton whose creation hook does not claim the slot: only the demand marks its object.
class Prompter : public Behaviour {
    ZINTOR_REFLECT(Prompter)
public:
    static Ref<Prompter> instance;
};
Ref<Prompter> Prompter::instance;
void Prompter::DescribeType(TypeBuilder<Prompter>& t) { t.Base<Behaviour>(); }

TEST_F(SingletonTest, TheWarningNamesTheClassOfTheCaller) {
    struct Case {
        bool firstLoud, secondLoud;
        const char* named;
    };
    for (const Case& c : {Case{false, true, "LoudJukebox"}, Case{true, false, "Jukebox"}}) {
        SCOPED_TRACE(c.named);
        // Restarts the engine by hand so that each case begins with an empty slot. The log is
        // created after the restart and goes at the end of the round, so it holds the messages of
        // one case.
        TearDown();
        SetUp();
        CapturedLog log;
        SceneObject& a = scene().CreateObject("A");
        if (c.firstLoud) a.AddComponent<LoudJukebox>();
        else a.AddComponent<Jukebox>();
        SceneObject& b = scene().CreateObject("B");
        if (c.secondLoud) b.AddComponent<LoudJukebox>();
        else b.AddComponent<Jukebox>();
        const std::vector<CapturedLog::Message> expected{
            {spdlog::level::warn, std::string("Attempt to decalre Singleton of type ") + c.named + " multiple times."}};
        EXPECT_EQ(log.Messages(), expected);
    }
}

TEST_F(SingletonTest, DemandMarksTheObjectItMakesToSurviveSceneChanges) {
    // True because this call filled the slot. Prompter has no hook that claims it, so the mark
    // checked below must come from the demand itself.
    EXPECT_TRUE(Singleton<Prompter>::AssignOnCall(Prompter::instance));
    ASSERT_TRUE(Prompter::instance.alive());
    EXPECT_TRUE(Prompter::instance->gameObject().survivesSceneChanges());
    EXPECT_EQ(Prompter::instance->gameObject().name(), "Prompter");
}

} // namespace
