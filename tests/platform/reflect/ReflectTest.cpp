// The type registry: members in declaration order, values, conversions, calls by name.
#include <gtest/gtest.h>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/Reflect.h"

using namespace platform;

namespace demo {
// The two values leave a gap, so a lookup of Pear that returned its position, 1, instead of its
// value, 3, would fail the tests.
enum class Fruit : int { Apple = 0, Pear = 3 };
void DescribeType(TypeBuilder<Fruit>& t) { t.Value("Apple", Fruit::Apple).Value("Pear", Fruit::Pear); }

struct Shape {
    ZINTOR_REFLECT_PLAIN(Shape)
public:
    virtual ~Shape() = default;
    float size = 1.f;
};
void Shape::DescribeType(TypeBuilder<Shape>& t) { t.Field("size", &Shape::size); }

// The defaults differ from what the tests write, so a write that had no effect shows. The size
// that area works on is the inherited field.
struct Square : Shape {
    ZINTOR_REFLECT_PLAIN(Square)
public:
    int corners = 4;
    Fruit fruit = Fruit::Pear;
    std::string label = "sq";
    int Twice(int v) { return v * 2; }
    float area() const { return size * size; }
    // The argument goes into size as it is, so a test can tell from size alone that the setter
    // ran: after setArea(2), size is 2 and area() gives 4.
    void setArea(float a) { size = a; }
};
// The order of these calls is the order in which Members() must list them, with what comes from
// the base in front. Moving a line here breaks the name lists in the first test.
void Square::DescribeType(TypeBuilder<Square>& t) {
    t.Base<Shape>()
        .Field("corners", &Square::corners)
        .Field("fruit", &Square::fruit)
        .PrivateField("label", &Square::label)
        .Property<float>("area", &Square::area, &Square::setArea)
        .Method("Twice", &Square::Twice);
}

// Numbers with bounds (a count that sizes an allocation, a share of a whole).
struct Crowd {
    ZINTOR_REFLECT_PLAIN(Crowd)
public:
    int count = 1;
    float share = 0.f;
};
// Min and Max bound the field named just before them: count takes 1 to 8, while share has an upper
// bound only.
void Crowd::DescribeType(TypeBuilder<Crowd>& t) {
    t.Field("count", &Crowd::count).Min(1).Max(8).Field("share", &Crowd::share).Max(0.5);
}
} // namespace demo

TEST(Reflect, MembersComeInDeclarationOrderWithInheritedFirst) {
    const TypeInfo& t = TypeOf<demo::Square>();
    EXPECT_EQ(t.name, "Square");
    EXPECT_EQ(t.fullName, "demo::Square");
    std::vector<std::string> names;
    // Without arguments the list holds the inherited size but not the private label.
    for (const MemberInfo* m : t.Members()) names.push_back(m->name);
    EXPECT_EQ(names, (std::vector<std::string>{"size", "corners", "fruit", "area", "Twice"}));
    names.clear();
    // With both arguments true it is the other way round: size is gone and label has its place
    // between fruit and area.
    for (const MemberInfo* m : t.Members(true, true)) names.push_back(m->name);
    EXPECT_EQ(names, (std::vector<std::string>{"corners", "fruit", "label", "area", "Twice"}));
    EXPECT_TRUE(TypeOf<demo::Shape>().IsAssignableFrom(t));
    EXPECT_FALSE(t.IsAssignableFrom(TypeOf<demo::Shape>()));
    // Addresses are compared, not contents: the registry must hand out the same TypeInfo object
    // that TypeOf returns.
    EXPECT_EQ(TypeRegistry::Get().Find("demo::Square"), &t);
}

TEST(Reflect, ReadsWritesConvertsAndCalls) {
    demo::Square sq;
    // The instance holds a pointer to sq, so writes through the members land in sq itself and can
    // be checked on its fields.
    Instance inst{&sq, &TypeOf<demo::Square>()};
    const TypeInfo& t = *inst.type;
    t.FindMember("size")->Set(inst, Value::Of(3)); // an int into a float field
    EXPECT_FLOAT_EQ(sq.size, 3.f);
    // The property is computed on reading: size is 3 by now, so area is 3 * 3 = 9.
    EXPECT_FLOAT_EQ(t.FindMember("area")->Get(inst).As<float>(), 9.f);
    t.FindMember("area")->Set(inst, Value::Of(2.0));
    EXPECT_FLOAT_EQ(sq.size, 2.f);
    // The fruit starts as Pear, so a 64-bit 0 that was dropped instead of converted would leave it
    // unchanged.
    t.FindMember("fruit")->Set(inst, Value::Of(std::int64_t{0}));
    EXPECT_EQ(sq.fruit, demo::Fruit::Apple);
    EXPECT_EQ(t.FindMember("fruit")->Get(inst).ToString(), "Apple");
    EXPECT_EQ(TypeOf<demo::Fruit>().FindEnum("Pear")->value, 3);
    // The span below views this variable without copying it, so it needs a name and must live
    // until the call is over.
    const Value arg = Value::Of(21);
    EXPECT_EQ(t.FindMethod("Twice", 1)->Invoke(inst, std::span<const Value>(&arg, 1)).As<int>(), 42);
    // A number is not turned into text for a string field. The lookup also shows that FindMember
    // reaches label, which the plain Members() list leaves out.
    EXPECT_THROW(t.FindMember("label")->Set(inst, Value::Of(1.5f)), ValueError);
}

TEST(Reflect, ModulesAndKindsOfStandardTypes) {
    EXPECT_EQ(TypeOf<std::string>().module, TypeModule::Core);
    EXPECT_EQ(TypeOf<std::vector<int>>().kind, TypeKind::List);
    EXPECT_TRUE(TypeOf<std::vector<int>>().Is(TypeFlag::Generic));
    EXPECT_EQ(TypeOf<glm::vec3>().module, TypeModule::Platform);
    EXPECT_EQ(TypeOf<Behaviour>().module, TypeModule::Platform);
    EXPECT_EQ(TypeOf<Ref<Behaviour>>().kind, TypeKind::ObjectRef);
    EXPECT_EQ(TypeOf<demo::Square>().module, TypeModule::Game);
}

TEST(Reflect, ComponentTypesKnowTheyAreComponents) {
    // Scene files may only add types the registry marks as components.
    EXPECT_TRUE(TypeOf<Component>().isComponent);
    EXPECT_TRUE(TypeOf<Behaviour>().isComponent);
    EXPECT_FALSE(TypeOf<SceneObject>().isComponent);
    EXPECT_FALSE(TypeOf<demo::Square>().isComponent);
}

// A bound is the last value allowed: the bound itself is set, the nearest value beyond it is
// refused with the bound named, and a refused value changes nothing.
TEST(Reflect, BoundsTakeTheirOwnValueAndRefuseWhatLiesBeyond) {
    struct Case {
        const char* member;
        Value value;
        const char* refusal; // nullptr: set
    };
    // The bound is checked on the value as given, before it is narrowed to the field's type. 1 <<
    // 40 has only zeros in its low 32 bits, so as an int it would be 0 and be refused as too
    // small; the expected text says too large. The 0.5f case can sit right on its bound because
    // 0.5 is exact in float and double alike.
    const Case cases[] = {
        {"count", Value::Of(1), nullptr},
        {"count", Value::Of(8), nullptr},
        {"count", Value::Of(0), "count is at least 1, found 0"},
        {"count", Value::Of(9), "count is at most 8, found 9"},
        {"count", Value::Of(8.0), nullptr},
        {"count", Value::Of(std::int64_t{1} << 40), "count is at most 8"},
        {"share", Value::Of(0.5f), nullptr},
        {"share", Value::Of(0.0), nullptr},
        {"share", Value::Of(0.51f), "share is at most 0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " = " + c.value.ToString());
        // Each case gets a fresh object whose values lie within the bounds and equal none of the
        // values tried, so a refused write that still changed something is seen below.
        demo::Crowd crowd;
        crowd.count = 5;
        crowd.share = 0.25f;
        const Instance inst{&crowd, &TypeOf<demo::Crowd>()};
        const MemberInfo& m = *inst.type->FindMember(c.member);
        if (c.refusal == nullptr) {
            EXPECT_EQ(m.Refuses(c.value), "");
            ASSERT_NO_THROW(m.Set(inst, c.value));
            // Both sides are read as doubles, so one check serves the int and the float field.
            EXPECT_DOUBLE_EQ(m.Get(inst).ToDouble(), c.value.ToDouble());
        } else {
            // Only a part of the message has to match, so a case may leave out the number found,
            // as the 1 << 40 and 0.51f cases do.
            EXPECT_NE(m.Refuses(c.value).find(c.refusal), std::string::npos) << m.Refuses(c.value);
            EXPECT_THROW(m.Set(inst, c.value), ValueRefused);
            EXPECT_EQ(crowd.count, 5);
            EXPECT_FLOAT_EQ(crowd.share, 0.25f);
        }
    }
}
