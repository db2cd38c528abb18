// Templates are descriptions; clones get fresh trees whose inner references point at themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Transform.h"
#include "support/AllocationCounter.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {
struct Tuning {
    ZINTOR_REFLECT_PLAIN(Tuning)
public:
    float speed = 1.f;
    std::vector<int> steps;
};
void Tuning::DescribeType(TypeBuilder<Tuning>& t) {
    t.Flags(TypeFlag::Serializable).Field("speed", &Tuning::speed).Field("steps", &Tuning::steps);
}

class Part : public Behaviour {
    ZINTOR_REFLECT(Part)
public:
    int created = 0;
    std::string label;
    Ref<SceneObject> target;
    Ref<Part> sibling;
    std::vector<Ref<Part>> parts;
    Tuning tuning;
    Event<int> onHit;
    int received = -1;
    void Receive(int v) { received = v; }
    int enabled = 0, started = 0;
    void OnEnable() override { ++enabled; }
    void OnStart() override { ++started; }
    void OnCreate() override {
        ++created;
        // References are already resolved when creation hooks run.
        sawTargetAtCreate = target.alive();
    }
    bool sawTargetAtCreate = false;
};
void Part::DescribeType(TypeBuilder<Part>& t) {
    t.Base<Behaviour>()
        .Field("label", &Part::label)
        .Field("target", &Part::target)
        .Field("sibling", &Part::sibling)
        .Field("parts", &Part::parts)
        .Field("tuning", &Part::tuning)
        .Field("onHit", &Part::onHit)
        .Method("Receive", &Part::Receive);
}

// Plain data its clones share (as an animator's states are shared).
class Deck : public Behaviour {
    ZINTOR_REFLECT(Deck)
public:
    SharedList<Tuning> presets;
    SharedList<Ref<SceneObject>> targets;
};
void Deck::DescribeType(TypeBuilder<Deck>& t) {
    t.Base<Behaviour>().Field("presets", &Deck::presets).Field("targets", &Deck::targets);
}

class CloneTest : public testing_support::EngineTest {
protected:
    ObjectTemplate MakeTemplate() {
        ObjectTemplate t;
        t.name = "Thing";
        t.root.name = "Thing";
        auto& rootPart = t.root.Add<Part>();
        rootPart.Set("label", std::string("root")).SetPath("target", "Arm/Hand").SetPath("sibling", "Arm");
        ValueDesc list;
        list.kind = ValueDesc::Kind::List;
        list.items = {ValueDesc::PathTo("Arm"), ValueDesc::PathTo("")};
        rootPart.Set("parts", list);
        ValueDesc tuning;
        tuning.kind = ValueDesc::Kind::Struct;
        tuning.fields.push_back({TypeOf<Tuning>().FindMember("speed"), std::make_shared<ValueDesc>(ValueDesc::Of(Value::Of(2.5)))});
        ValueDesc steps;
        steps.kind = ValueDesc::Kind::List;
        steps.items = {ValueDesc::Of(Value::Of(3)), ValueDesc::Of(Value::Of(4.0))};
        tuning.fields.push_back({TypeOf<Tuning>().FindMember("steps"), std::make_shared<ValueDesc>(steps)});
        rootPart.Set("tuning", tuning);
        ValueDesc hit;
        hit.kind = ValueDesc::Kind::Bindings;
        hit.bindings.push_back(BindingDesc{"Arm", &TypeOf<Part>(), "Receive", std::nullopt, {}});
        rootPart.Set("onHit", hit);
        auto& arm = t.root.AddChild("Arm");
        arm.position = {1, 0, 0};
        arm.Add<Part>().Set("label", std::string("arm"));
        arm.AddChild("Hand").active = false;
        return t;
    }
};
} // namespace

TEST_F(CloneTest, ClonesResolveReferencesToTheirOwnObjects) {
    const ObjectTemplate t = MakeTemplate();
    auto& a = scene().Clone(t, {10, 0, 0}, glm::quat(1, 0, 0, 0));
    auto& b = scene().Clone(t, {20, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* pa = a.GetComponent<Part>();
    auto* pb = b.GetComponent<Part>();
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->label, "root");
    EXPECT_EQ(pa->target.get(), scene().Find("Thing/Arm/Hand"));
    EXPECT_EQ(pa->target->transform().parent()->parent(), &a.transform());
    EXPECT_EQ(pb->target->transform().parent()->parent(), &b.transform());
    EXPECT_EQ(pa->sibling.get(), a.transform().Find("Arm")->gameObject().GetComponent<Part>());
    ASSERT_EQ(pa->parts.size(), 2u);
    EXPECT_EQ(pa->parts[1].get(), pa);
    EXPECT_FLOAT_EQ(pa->tuning.speed, 2.5f);
    EXPECT_EQ(pa->tuning.steps, (std::vector<int>{3, 4}));
    EXPECT_TRUE(pa->sawTargetAtCreate);
    EXPECT_EQ(pa->created, 1);
    EXPECT_FLOAT_EQ(a.transform().Find("Arm")->position().x, 11.f);
    EXPECT_FALSE(pa->target->activeSelf());

    pa->onHit.Invoke(7);
    EXPECT_EQ(pa->sibling->received, 7);
    EXPECT_EQ(pb->sibling->received, -1);
}

TEST_F(CloneTest, BrokenReferenceNamesWhereItWasWritten) {
    ObjectTemplate t;
    t.root.name = "Broken";
    auto& c = t.root.Add<Part>();
    ValueDesc bad = ValueDesc::PathTo("Nowhere");
    bad.where = {"templates/broken.yaml", 7, 13};
    c.Set("target", bad);
    try {
        scene().Clone(t);
        FAIL() << "expected a TemplateError";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.where().line, 7);
        EXPECT_NE(std::string(e.what()).find("templates/broken.yaml:7:13"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Nowhere"), std::string::npos);
    }
}

// A released clone's tree serves the template's next clone: it must come back exactly as a fresh
// clone is built, and nothing that referred to the old one may see the new one.
TEST_F(CloneTest, AReleasedTreeComesBackAsAFreshClone) {
    const ObjectTemplate t = MakeTemplate();
    SceneObject& a = scene().Clone(t, {10, 0, 0}, glm::quat(1, 0, 0, 0));
    StepFrames(1);
    Part* pa = a.GetComponent<Part>();
    ASSERT_EQ(pa->started, 1);
    // Changes made in play must not survive into the next clone.
    pa->label = "changed";
    pa->tuning.speed = 9.f;
    pa->tuning.steps.push_back(99);
    pa->received = 5;
    a.SetName("Renamed");
    a.transform().Find("Arm")->SetLocalPosition({5, 5, 0});
    a.transform().Find("Arm/Hand")->gameObject().SetActive(true);
    const std::uint64_t oldId = a.GetInstanceID();
    Ref<Part> oldPart(pa);
    Ref<SceneObject> oldObject(&a);
    scene().Destroy(a);
    StepFrames(1);

    SceneObject& b = scene().Clone(t, {20, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(&b, &a) << "the released tree was not reused, so this test shows nothing";
    EXPECT_FALSE(oldPart.alive());
    EXPECT_FALSE(oldObject.alive());
    EXPECT_THROW(oldPart->label, MissingObjectError);
    EXPECT_NE(b.GetInstanceID(), oldId);
    EXPECT_TRUE(b.IsAlive());
    Part* pb = b.GetComponent<Part>();
    ASSERT_NE(pb, nullptr);
    Ref<Part> newPart(pb);
    EXPECT_TRUE(newPart.alive());
    EXPECT_EQ(b.name(), "Thing");
    EXPECT_EQ(pb->label, "root");
    EXPECT_FLOAT_EQ(pb->tuning.speed, 2.5f);
    EXPECT_EQ(pb->tuning.steps, (std::vector<int>{3, 4}));
    EXPECT_EQ(pb->received, -1);
    EXPECT_EQ(pb->created, 1);
    EXPECT_EQ(pb->enabled, 1);
    EXPECT_EQ(pb->started, 0);
    EXPECT_TRUE(pb->sawTargetAtCreate);
    EXPECT_EQ(pb->target.get(), &b.transform().Find("Arm/Hand")->gameObject());
    EXPECT_FALSE(pb->target->activeSelf());
    EXPECT_FLOAT_EQ(b.transform().Find("Arm")->position().x, 21.f);
    EXPECT_FLOAT_EQ(b.transform().Find("Arm")->position().y, 0.f);
    ASSERT_EQ(pb->parts.size(), 2u);
    EXPECT_EQ(pb->parts[1].get(), pb);
    pb->onHit.Invoke(7);
    EXPECT_EQ(pb->sibling->received, 7);
    EXPECT_EQ(scene().Find("Thing/Arm")->GetComponent<Part>(), pb->sibling.get());
    StepFrames(1);
    EXPECT_EQ(pb->started, 1);
    EXPECT_EQ(pb->created, 1);
}

// A tree changed in play (a component added) or a template changed since is never made over
// into something the template does not describe.
TEST_F(CloneTest, ATreeThatNoLongerMatchesItsTemplateIsBuiltAfresh) {
    ObjectTemplate t = MakeTemplate();
    SceneObject& a = scene().Clone(t);
    a.AddComponent<Part>();
    scene().Destroy(a);
    StepFrames(1);
    SceneObject& b = scene().Clone(t);
    EXPECT_EQ(b.GetComponents<Part>().size(), 1u);

    scene().Destroy(b);
    StepFrames(1);
    t.root.AddChild("Leg").Add<Part>().Set("label", std::string("leg"));
    SceneObject& c = scene().Clone(t);
    ASSERT_NE(c.transform().Find("Leg"), nullptr);
    EXPECT_EQ(c.transform().Find("Leg")->gameObject().GetComponent<Part>()->label, "leg");
    EXPECT_EQ(c.transform().children().size(), 2u);
}

// A component added in play (as a hook adds one) does not keep the tree off the shelf: the tree
// comes back with only what the template describes, and the added component is gone for good.
TEST_F(CloneTest, ATreeWithAComponentAddedInPlayComesBackWithoutIt) {
    const ObjectTemplate t = MakeTemplate();
    SceneObject& a = scene().Clone(t);
    Part& added = a.AddComponent<Part>();
    Ref<Part> addedRef(&added);
    StepFrames(1);
    scene().Destroy(a);
    StepFrames(1);
    SceneObject& b = scene().Clone(t);
    EXPECT_EQ(&b, &a) << "the released tree was not reused";
    EXPECT_FALSE(addedRef.alive());
    ASSERT_EQ(b.GetComponents<Part>().size(), 1u);
    EXPECT_EQ(b.GetComponent<Part>()->label, "root");
    EXPECT_EQ(b.GetComponent<Part>()->created, 1);
    StepFrames(1);
    EXPECT_EQ(b.GetComponent<Part>()->started, 1);
}

// Trees reserved ahead of play are clones in waiting: no hook runs for them until cloned.
TEST_F(CloneTest, ReservedTreesRunNoHookUntilCloned) {
    const ObjectTemplate t = MakeTemplate();
    const std::size_t before = scene().objectCount();
    scene().Reserve(t, 2);
    EXPECT_EQ(scene().objectCount(), before);
    EXPECT_EQ(scene().Find("Thing"), nullptr);
    SceneObject& a = scene().Clone(t, {10, 0, 0}, glm::quat(1, 0, 0, 0));
    SceneObject& b = scene().Clone(t, {20, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(a.GetComponent<Part>()->created, 1);
    EXPECT_EQ(b.GetComponent<Part>()->created, 1);
    EXPECT_EQ(a.GetComponent<Part>()->target->transform().parent()->parent(), &a.transform());
    EXPECT_EQ(b.GetComponent<Part>()->target->transform().parent()->parent(), &b.transform());
    EXPECT_EQ(scene().objectCount(), before + 6);
}

namespace {
ObjectTemplate DeckTemplate() {
    ObjectTemplate t;
    t.name = "Deck";
    t.root.name = "Deck";
    auto preset = [](float speed, std::vector<int> steps) {
        ValueDesc p;
        p.kind = ValueDesc::Kind::Struct;
        p.fields.push_back({TypeOf<Tuning>().FindMember("speed"), std::make_shared<ValueDesc>(ValueDesc::Of(Value::Of(speed)))});
        ValueDesc list;
        list.kind = ValueDesc::Kind::List;
        for (int s : steps) list.items.push_back(ValueDesc::Of(Value::Of(s)));
        p.fields.push_back({TypeOf<Tuning>().FindMember("steps"), std::make_shared<ValueDesc>(list)});
        return p;
    };
    ValueDesc presets;
    presets.kind = ValueDesc::Kind::List;
    presets.items = {preset(1.f, {1, 2}), preset(2.f, {})};
    t.root.Add<Deck>().Set("presets", presets);
    return t;
}
} // namespace

// The clones of a template share the items of a SharedList it writes, also a clone made over from
// a released tree; a clone that edits its list gets its own, and nobody else sees the edit.
TEST_F(CloneTest, ClonesShareAWrittenSharedListUntilOneEditsIt) {
    const ObjectTemplate t = DeckTemplate();
    Deck& a = *scene().Clone(t).GetComponent<Deck>();
    Deck& b = *scene().Clone(t).GetComponent<Deck>();
    ASSERT_EQ(a.presets.size(), 2u);
    EXPECT_FLOAT_EQ(a.presets[0].speed, 1.f);
    EXPECT_EQ(a.presets[0].steps, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(a.presets[1].speed, 2.f);
    EXPECT_TRUE(a.presets.SharesItemsWith(b.presets));

    a.presets.Edit()[0].speed = 9.f;
    a.presets.Edit().push_back(Tuning{});
    EXPECT_FALSE(a.presets.SharesItemsWith(b.presets));
    EXPECT_EQ(a.presets.size(), 3u);
    EXPECT_FLOAT_EQ(a.presets[0].speed, 9.f);
    ASSERT_EQ(b.presets.size(), 2u);
    EXPECT_FLOAT_EQ(b.presets[0].speed, 1.f) << "another clone saw the edit";

    // The edited clone's tree comes back as a fresh clone, with the template's items again.
    SceneObject& released = a.gameObject();
    scene().Destroy(released);
    StepFrames(1);
    SceneObject& c = scene().Clone(t);
    EXPECT_EQ(&c, &released) << "the released tree was not reused";
    Deck& fresh = *c.GetComponent<Deck>();
    ASSERT_EQ(fresh.presets.size(), 2u);
    EXPECT_FLOAT_EQ(fresh.presets[0].speed, 1.f);
    EXPECT_TRUE(fresh.presets.SharesItemsWith(b.presets));

    // Editing one that shares leaves the others sharing with each other.
    b.presets.Edit().clear();
    EXPECT_TRUE(b.presets.empty());
    EXPECT_EQ(fresh.presets.size(), 2u);
    EXPECT_EQ(scene().Clone(t).GetComponent<Deck>()->presets.size(), 2u);
}

// Shared items cannot point into one clone: a reference in a SharedList is refused where it was written.
TEST_F(CloneTest, ASharedListOfReferencesIsRefusedWhereItWasWritten) {
    ObjectTemplate t;
    t.root.name = "Deck";
    ValueDesc targets;
    targets.kind = ValueDesc::Kind::List;
    targets.items = {ValueDesc::PathTo("")};
    targets.where = {"templates/deck.yaml", 4, 14};
    t.root.Add<Deck>().Set("targets", targets);
    try {
        scene().Clone(t);
        FAIL() << "expected a TemplateError";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.where().line, 4);
        EXPECT_NE(std::string(e.what()).find("plain values only"), std::string::npos) << e.what();
    }
}

// A reference written with a component of another type than the field takes (possible in code-built
// templates) is refused where it was written, in a field and in a list of references alike.
TEST_F(CloneTest, AReferenceToAComponentOfTheWrongTypeIsRefused) {
    for (const bool inList : {false, true}) {
        ObjectTemplate t;
        t.root.name = "Thing";
        ValueDesc ref = ValueDesc::PathTo("Arm");
        ref.componentType = &TypeOf<Deck>();
        ref.where = {"templates/thing.yaml", 3, 9};
        auto& part = t.root.Add<Part>();
        if (inList) {
            ValueDesc list;
            list.kind = ValueDesc::Kind::List;
            list.items = {ref};
            part.Set("parts", list);
        } else {
            part.Set("sibling", ref);
        }
        t.root.AddChild("Arm").Add<Deck>();
        try {
            scene().Clone(t);
            FAIL() << "expected a TemplateError, in a list: " << inList;
        } catch (const TemplateError& e) {
            EXPECT_EQ(e.where().line, 3);
            EXPECT_NE(std::string(e.what()).find("'Arm' is not a Part"), std::string::npos) << e.what();
        }
    }
}

// A clone whose pieces go one by one before its root (a wreck whose pieces fall off the screen)
// still goes back on the shelf once the root goes, and comes back whole, exactly as a fresh clone,
// allocating no more than a tree released whole does (only what this template's values take).
// Each case names the objects destroyed, a frame each, before the root.
TEST_F(CloneTest, ATreeWhosePiecesWentFirstComesBackWhole) {
    struct Case {
        const char* what;
        std::vector<std::string> first; // paths under the root, one frame each
        bool moveArmAway; // the arm is put under another object before it goes
    };
    const Case cases[] = {
        {"the hand", {"Arm/Hand"}, false},
        {"the arm, with the hand under it", {"Arm"}, false},
        {"the hand, then the arm", {"Arm/Hand", "Arm"}, false},
        {"the arm, moved out of the tree first", {"Arm"}, true},
    };
    const ObjectTemplate t = MakeTemplate();
    SceneObject& elsewhere = scene().CreateObject("Elsewhere");
    auto cloneCounted = [&](long& allocations) -> SceneObject& {
        testing_support::g_allocations = 0;
        testing_support::g_counting = true;
        SceneObject& o = scene().Clone(t, {20, 0, 0}, glm::quat(1, 0, 0, 0));
        testing_support::g_counting = false;
        allocations = testing_support::g_allocations;
        return o;
    };
    scene().Reserve(t, 1);
    // The same clone released whole, the second time (past what a first use warms up), with
    // references to the old pieces held as each case holds them.
    long whole = 0;
    Ref<Part> heldArm;
    Ref<SceneObject> heldHand;
    for (int warm = 0; warm < 2; ++warm) {
        SceneObject& o = cloneCounted(whole);
        heldArm = Ref<Part>(o.transform().Find("Arm")->gameObject().GetComponent<Part>());
        heldHand = Ref<SceneObject>(&o.transform().Find("Arm/Hand")->gameObject());
        scene().Destroy(o);
        StepFrames(1);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& a = scene().Clone(t, {10, 0, 0}, glm::quat(1, 0, 0, 0));
        StepFrames(1);
        Ref<Part> oldArm(a.transform().Find("Arm")->gameObject().GetComponent<Part>());
        Ref<SceneObject> oldHand(&a.transform().Find("Arm/Hand")->gameObject());
        if (c.moveArmAway) a.transform().Find("Arm")->SetParent(&elsewhere.transform());
        for (const std::string& path : c.first) {
            Transform* piece = c.moveArmAway ? elsewhere.transform().Find(path) : a.transform().Find(path);
            ASSERT_NE(piece, nullptr) << path;
            scene().Destroy(piece->gameObject());
            StepFrames(1);
        }
        EXPECT_EQ(a.transform().Find("Arm/Hand"), nullptr);
        scene().Destroy(a);
        StepFrames(1);

        long allocations = 0;
        SceneObject& b = cloneCounted(allocations);
        EXPECT_EQ(&b, &a) << "the released tree was not reused";
        EXPECT_LE(allocations, whole);
        EXPECT_FALSE(oldArm.alive());
        EXPECT_FALSE(oldHand.alive());
        EXPECT_TRUE(elsewhere.transform().children().empty());
        // Whole again, in the template's order, with fresh components and references into itself.
        ASSERT_EQ(b.transform().children().size(), 1u);
        Transform* arm = b.transform().Find("Arm");
        ASSERT_NE(arm, nullptr);
        ASSERT_EQ(arm->children().size(), 1u);
        EXPECT_EQ(arm->children()[0]->gameObject().name(), "Hand");
        EXPECT_EQ(arm->parent(), &b.transform());
        EXPECT_FLOAT_EQ(arm->position().x, 21.f);
        EXPECT_FALSE(arm->children()[0]->gameObject().activeSelf());
        Part* pb = b.GetComponent<Part>();
        ASSERT_NE(pb, nullptr);
        EXPECT_EQ(pb->target.get(), &arm->children()[0]->gameObject());
        EXPECT_EQ(pb->sibling.get(), arm->gameObject().GetComponent<Part>());
        EXPECT_EQ(pb->sibling->label, "arm");
        EXPECT_EQ(pb->sibling->created, 1);
        pb->onHit.Invoke(3);
        EXPECT_EQ(pb->sibling->received, 3);
        StepFrames(1);
        EXPECT_EQ(pb->sibling->started, 1);
        scene().Destroy(b);
        StepFrames(1);
    }
}

// A piece that outlives its root (moved out of the tree and kept) leaves the tree incomplete: the
// tree is freed, the piece lives on as an object of its own and goes like any other, and the
// next clone is built whole.
TEST_F(CloneTest, APieceThatOutlivesItsRootKeepsTheTreeOffTheShelf) {
    const ObjectTemplate t = MakeTemplate();
    SceneObject& elsewhere = scene().CreateObject("Elsewhere");
    SceneObject& a = scene().Clone(t);
    Transform* arm = a.transform().Find("Arm");
    arm->SetParent(&elsewhere.transform());
    Ref<SceneObject> armRef(&arm->gameObject());
    scene().Destroy(a);
    StepFrames(1);
    ASSERT_TRUE(armRef.alive());
    EXPECT_EQ(armRef->GetComponent<Part>()->label, "arm");

    SceneObject& b = scene().Clone(t);
    ASSERT_NE(b.transform().Find("Arm/Hand"), nullptr);
    EXPECT_EQ(b.GetComponent<Part>()->sibling.get(), b.transform().Find("Arm")->gameObject().GetComponent<Part>());
    // The piece left behind goes on its own and does not come back as part of another tree.
    scene().Destroy(*armRef);
    StepFrames(1);
    scene().Destroy(b);
    StepFrames(1);
    SceneObject& c = scene().Clone(t);
    EXPECT_EQ(&c, &b);
    ASSERT_NE(c.transform().Find("Arm/Hand"), nullptr);
    EXPECT_EQ(c.transform().Find("Arm")->parent(), &c.transform());
    EXPECT_EQ(elsewhere.transform().children().size(), 0u);
}

// The component added in play to a clone since reused is not lost to the heap: the next component
// of its type added (as the reused clone's hook adds it again) is built afresh in its storage, and
// a reference to the old one stays gone. With no such reference held, adding it allocates nothing.
TEST_F(CloneTest, AComponentAddedAgainToAReusedCloneTakesTheOldOnesRoom) {
    const ObjectTemplate t = MakeTemplate();
    SceneObject* a = &scene().Clone(t);
    Part* added = &a->AddComponent<Part>();
    for (const bool holdReference : {true, false}) {
        SCOPED_TRACE(holdReference ? "a reference to the old one held" : "no reference held");
        added->label = "added in play";
        Ref<Part> addedRef(holdReference ? added : nullptr);
        StepFrames(1);
        scene().Destroy(*a);
        StepFrames(1);
        SceneObject& b = scene().Clone(t);
        ASSERT_EQ(&b, a) << "the released tree was not reused";

        testing_support::g_allocations = 0;
        testing_support::g_counting = true;
        Part& again = b.AddComponent<Part>();
        testing_support::g_counting = false;
        if (!holdReference) {
            EXPECT_EQ(testing_support::g_allocations, 0);
        }
        EXPECT_EQ(&again, added);
        EXPECT_FALSE(addedRef.alive());
        EXPECT_TRUE(Ref<Part>(&again).alive());
        EXPECT_EQ(again.label, "");
        EXPECT_EQ(again.created, 1);
        EXPECT_EQ(b.GetComponents<Part>().size(), 2u);
        StepFrames(1);
        EXPECT_EQ(again.started, 1);
        a = &b;
        added = &again;
    }
    // A component of another type is built as usual.
    EXPECT_NE(dynamic_cast<Component*>(&a->AddComponent<Behaviour>()), nullptr);
    EXPECT_EQ(a->components().size(), 3u);
}

// A reused tree is made over into exactly what the template describes, also where that differs
// from a component's or a transform's own defaults: a component the template switches off stays
// off, and a child turned and scaled against its root reports its world rotation and scale at once.
TEST_F(CloneTest, AReusedCloneKeepsWhatTheTemplateSwitchedOffTurnedAndScaled) {
    ObjectTemplate t;
    t.name = t.root.name = "Blade";
    t.root.Add<Part>().enabled = false;
    ObjectDesc& edge = t.root.AddChild("Edge");
    edge.rotation = Transform::Euler({0.f, 0.f, 90.f});
    edge.scale = {2.f, 3.f, 1.f};
    edge.Add<Part>();
    edge.AddChild("Tip").scale = {0.5f, 0.5f, 1.f};

    const auto expectAsDescribed = [](SceneObject& root) {
        Part* off = root.GetComponent<Part>();
        EXPECT_FALSE(static_cast<Component*>(off)->enabled());
        EXPECT_EQ(off->enabled, 0) << "a switched-off component heard OnEnable";
        const Transform& e = *root.transform().Find("Edge");
        const glm::quat r = e.rotation();
        EXPECT_NEAR(std::fabs(glm::dot(r, Transform::Euler({0.f, 0.f, 90.f}))), 1.f, 1e-5f);
        EXPECT_NEAR(e.lossyScale().x, 2.f, 1e-5f);
        EXPECT_NEAR(e.lossyScale().y, 3.f, 1e-5f);
        const Transform& tip = *root.transform().Find("Edge/Tip");
        EXPECT_NEAR(tip.lossyScale().x, 1.f, 1e-5f);
        EXPECT_NEAR(tip.lossyScale().y, 1.5f, 1e-5f);
        EXPECT_NEAR(std::fabs(glm::dot(tip.rotation(), r)), 1.f, 1e-5f);
    };
    // Cloned in place, and placed at a point without a turn (which leaves the root's pose alone).
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "in place");
        const auto clone = [&]() -> SceneObject& {
            return placed ? scene().Clone(t, {0, 0, 0}, glm::quat(1, 0, 0, 0)) : scene().Clone(t);
        };
        SceneObject& a = clone();
        expectAsDescribed(a);
        StepFrames(1);
        a.GetComponent<Part>()->SetEnabled(true);
        scene().Destroy(a);
        StepFrames(1);
        SceneObject& b = clone();
        ASSERT_EQ(&b, &a) << "the released tree was not reused, so this shows nothing";
        expectAsDescribed(b);
        StepFrames(1);
        EXPECT_EQ(b.GetComponent<Part>()->started, 0);
        scene().Destroy(b);
        StepFrames(1);
    }
}
