// Templates are descriptions; clones get fresh trees whose inner references point at themselves.
#include <gtest/gtest.h>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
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
