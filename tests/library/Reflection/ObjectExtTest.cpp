// Member searches by type through the registry: filters, absent values, inheritance, descent
// into member objects and its limits, and copying properties between classes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "library/Extensions/MemberInfoExt.h"
#include "library/Extensions/ObjectExt.h"
#include "library/Extensions/TypeExt.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/Reflect.h"
#include "support/EngineFixture.h"

using namespace platform;
using namespace PlenkLibrary::Extensions;

namespace reflection_test {

// A group of sounds, and a louder kind of it.
struct Group {
    // The macro brings in the DescribeType that is defined below the class. Searches work from
    // that description, so a member not listed there is not found.
    ZINTOR_REFLECT_PLAIN(Group)
public:
    // Makes Group polymorphic, without which an object seen through a Group reference could not be
    // recognised as its derived class at run time.
    virtual ~Group() = default;
    std::string label;
};
void Group::DescribeType(TypeBuilder<Group>& t) { t.Field("label", &Group::label); }

struct LoudGroup : Group {
    ZINTOR_REFLECT_PLAIN(LoudGroup)
public:
    float boost = 6.f;
};
// Naming the base makes label an inherited member and lets a search by inheritance accept a
// LoudGroup as a Group.
void LoudGroup::DescribeType(TypeBuilder<LoudGroup>& t) { t.Base<Group>().Field("boost", &LoudGroup::boost); }

struct Sampler {
    ZINTOR_REFLECT_PLAIN(Sampler)
public:
    float volume = 1.f;
};
void Sampler::DescribeType(TypeBuilder<Sampler>& t) { t.Field("volume", &Sampler::volume); }

// Samplers held in a member object, and one more level down.
struct Deeper {
    ZINTOR_REFLECT_PLAIN(Deeper)
public:
    // Two levels below the Mixer (gameplay, deeper, hidden), so only a descent of at least two
    // levels reaches it.
    Sampler hidden;
};
void Deeper::DescribeType(TypeBuilder<Deeper>& t) { t.Field("hidden", &Deeper::hidden); }

struct Bank {
    ZINTOR_REFLECT_PLAIN(Bank)
public:
    Sampler swing;
    Sampler cut;
    Deeper deeper;
};
void Bank::DescribeType(TypeBuilder<Bank>& t) {
    t.Field("swing", &Bank::swing).Field("cut", &Bank::cut).Field("deeper", &Bank::deeper);
}

// A linked node: a member of its own class, and a cycle through another class.
struct Node;
struct Link {
    ZINTOR_REFLECT_PLAIN(Link)
public:
    // Together with Node::link this closes a cycle, so a search that entered every object it met
    // would never end.
    Node* back = nullptr;
    Sampler mark;
};
struct Node {
    ZINTOR_REFLECT_PLAIN(Node)
public:
    Node* next = nullptr;
    Link* link = nullptr;
    // Described after the two pointers, so what is found through them comes before it in the
    // results.
    Sampler own;
};
void Link::DescribeType(TypeBuilder<Link>& t) { t.Field("back", &Link::back).Field("mark", &Link::mark); }
void Node::DescribeType(TypeBuilder<Node>& t) {
    t.Field("next", &Node::next).Field("link", &Node::link).Field("own", &Node::own);
}

// The manager: three public group properties over private backing fields, and members that a
// search must or must not look into.
class Mixer : public Behaviour {
    ZINTOR_REFLECT(Mixer)
public:
    // The getter is const but hands out a writable group, so a caller can change the one it finds.
    // The cast is valid as long as the Mixer itself is not a const object.
    Group& Master() const { return const_cast<Group&>(master); }
    Group& Ambience() const { return const_cast<Group&>(ambience); }
    Group& Effects() const { return const_cast<Group&>(effects); }

    // Two members of one type show that entering the first does not keep the search out of the
    // second.
    Bank gameplay;
    Bank ui;
    std::vector<Sampler> extras{Sampler{}, Sampler{}};
    // Null unless a test sets it, to show what a search returns for an absent value.
    Group* missing = nullptr;
    // A derived group held by value, which separates the exact search from the one by inheritance.
    LoudGroup loud;
    Sampler direct;
    float gain = 0.5f;
    Ref<SceneObject> target;

private:
    // Described as private fields, so they appear only when a filter asks for non-public members;
    // the public way to them is through the three properties.
    Group master, ambience, effects;
};
void Mixer::DescribeType(TypeBuilder<Mixer>& t) {
    t.Base<Behaviour>()
        .PrivateField("master", &Mixer::master)
        .PrivateField("ambience", &Mixer::ambience)
        .PrivateField("effects", &Mixer::effects)
        .Property<Group&>("Master", &Mixer::Master)
        .Property<Group&>("Ambience", &Mixer::Ambience)
        .Property<Group&>("Effects", &Mixer::Effects)
        .Field("gameplay", &Mixer::gameplay)
        .Field("ui", &Mixer::ui)
        .Field("extras", &Mixer::extras)
        .Field("missing", &Mixer::missing)
        .Field("loud", &Mixer::loud)
        .Field("direct", &Mixer::direct)
        .Field("gain", &Mixer::gain)
        .Field("target", &Mixer::target);
}

// Properties for Cast.
struct Abc {
    ZINTOR_REFLECT_PLAIN(Abc)
public:
    // Abc and Bcd share only B and C. The defaults differ (2 and 20, 3 and 30), so a value tells
    // whether it was copied or left alone.
    int a = 1, b = 2, c = 3;
    int A() const { return a; }
    int B() const { return b; }
    int C() const { return c; }
};
void Abc::DescribeType(TypeBuilder<Abc>& t) {
    t.Property<int>("A", &Abc::A).Property<int>("B", &Abc::B).Property<int>("C", &Abc::C);
}
struct Bcd {
    ZINTOR_REFLECT_PLAIN(Bcd)
public:
    int b = 20, c = 30, d = 40;
    int B() const { return b; }
    void SetB(int v) { b = v; }
    int C() const { return c; }
    void SetC(int v) { c = v; }
    int D() const { return d; }
    void SetD(int v) { d = v; }
};
void Bcd::DescribeType(TypeBuilder<Bcd>& t) {
    t.Property<int>("B", &Bcd::B, &Bcd::SetB).Property<int>("C", &Bcd::C, &Bcd::SetC).Property<int>("D", &Bcd::D, &Bcd::SetD);
}

// A property whose read fails.
struct Fragile {
    ZINTOR_REFLECT_PLAIN(Fragile)
public:
    Bank& Broken() const { throw std::runtime_error("not ready"); }
    Sampler& BrokenSampler() const { throw std::runtime_error("not ready"); }
    Sampler fine;
};
void Fragile::DescribeType(TypeBuilder<Fragile>& t) {
    t.Property<Bank&>("Broken", &Fragile::Broken).Field("fine", &Fragile::fine);
}
struct VeryFragile {
    ZINTOR_REFLECT_PLAIN(VeryFragile)
public:
    Sampler& BrokenSampler() const { throw std::runtime_error("not ready"); }
};
void VeryFragile::DescribeType(TypeBuilder<VeryFragile>& t) {
    t.Property<Sampler&>("BrokenSampler", &VeryFragile::BrokenSampler);
}

// Members of every kind, for the member filter and the member types.
struct Kinds {
    ZINTOR_REFLECT_PLAIN(Kinds)
public:
    int pub = 1;
    int hidden = 2;
    static int shared;
    int Count() const { return 3; }
};
int Kinds::shared = 7;
void Kinds::DescribeType(TypeBuilder<Kinds>& t) {
    t.Field("pub", &Kinds::pub)
        .PrivateField("hidden", &Kinds::hidden)
        .Member("shared", MemberKind::Field, TypeOf<int>(), true, true)
        .Member("secret", MemberKind::Field, TypeOf<int>(), false, true)
        .Method("Count", &Kinds::Count)
        .Member("Inner", MemberKind::NestedType, TypeOf<Sampler>());
}
struct MoreKinds : Kinds {
    ZINTOR_REFLECT_PLAIN(MoreKinds)
public:
    int extra = 4;
};
void MoreKinds::DescribeType(TypeBuilder<MoreKinds>& t) { t.Base<Kinds>().Field("extra", &MoreKinds::extra); }

// A kind of group with a sampler of its own, and a holder that reaches groups through pointers to
// the base class.
struct EchoGroup : Group {
    ZINTOR_REFLECT_PLAIN(EchoGroup)
public:
    // Belongs to the derived class alone, so a search that took a Group pointer at its declared
    // class would miss it.
    Sampler tail;
};
void EchoGroup::DescribeType(TypeBuilder<EchoGroup>& t) { t.Base<Group>().Field("tail", &EchoGroup::tail); }
struct GroupHolder {
    ZINTOR_REFLECT_PLAIN(GroupHolder)
public:
    Group* first = nullptr;
    Group* second = nullptr;
};
void GroupHolder::DescribeType(TypeBuilder<GroupHolder>& t) {
    t.Field("first", &GroupHolder::first).Field("second", &GroupHolder::second);
}

// Panels a holder reaches through the base class, of kinds that nothing has described before the
// search meets them: one derived straight from the base, and one two steps down whose middle class
// has been described and whose own has not. Each is met by one search only.
struct Panel {
    ZINTOR_REFLECT_PLAIN(Panel)
public:
    virtual ~Panel() = default;
    Sampler open;
};
void Panel::DescribeType(TypeBuilder<Panel>& t) { t.Flags(TypeFlag::Serializable).Field("open", &Panel::open); }
struct HintPanel : Panel {
    ZINTOR_REFLECT_PLAIN(HintPanel)
public:
    Sampler hint;
};
void HintPanel::DescribeType(TypeBuilder<HintPanel>& t) { t.Base<Panel>().Field("hint", &HintPanel::hint); }
struct MenuPanel : Panel {
    ZINTOR_REFLECT_PLAIN(MenuPanel)
public:
    Sampler menu;
};
void MenuPanel::DescribeType(TypeBuilder<MenuPanel>& t) { t.Base<Panel>().Field("menu", &MenuPanel::menu); }
struct BigMenuPanel : MenuPanel {
    ZINTOR_REFLECT_PLAIN(BigMenuPanel)
public:
    Sampler big;
};
void BigMenuPanel::DescribeType(TypeBuilder<BigMenuPanel>& t) { t.Base<MenuPanel>().Field("big", &BigMenuPanel::big); }
struct QuitPanel : Panel {
    ZINTOR_REFLECT_PLAIN(QuitPanel)
public:
    Sampler quit;
};
void QuitPanel::DescribeType(TypeBuilder<QuitPanel>& t) { t.Base<Panel>().Field("quit", &QuitPanel::quit); }
struct PanelSlot {
    ZINTOR_REFLECT_PLAIN(PanelSlot)
public:
    Panel* panel = nullptr;
};
void PanelSlot::DescribeType(TypeBuilder<PanelSlot>& t) { t.Field("panel", &PanelSlot::panel); }
struct PanelScreen {
    ZINTOR_REFLECT_PLAIN(PanelScreen)
public:
    PanelSlot slot;
};
void PanelScreen::DescribeType(TypeBuilder<PanelScreen>& t) { t.Field("slot", &PanelScreen::slot); }

} // namespace reflection_test

namespace {
using namespace reflection_test;

// Leaves out inherited, static and non-public members; for a Mixer this means nothing from
// Behaviour or its bases.
const MemberFilter kOwnPublic = MemberFilter::PublicInstanceDeclaredOnly();

std::vector<std::string> Names(const std::vector<const MemberInfo*>& members) {
    std::vector<std::string> out;
    for (const MemberInfo* m : members) out.push_back(m->name);
    return out;
}

class ObjectExtTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        mixer = &scene().CreateObject("Audio").AddComponent<Mixer>();
    }
    Mixer* mixer = nullptr;
};

TEST(MemberFilterTest, ListsByStorageAccessAndDeclaration) {
    const TypeInfo& t = TypeOf<MoreKinds>();
    struct Case {
        MemberFilter filter;
        std::vector<std::string> names;
    } cases[] = {
        {MemberFilter::Default(), {"pub", "shared", "Count", "Inner", "extra"}},
        {kOwnPublic, {"extra"}},
        {{.Instance = true, .Public = true}, {"pub", "Count", "Inner", "extra"}},
        {{.Static = true, .Public = true, .NonPublic = true}, {"shared", "secret"}},
        {{.Instance = true, .NonPublic = true}, {"hidden"}},
        {{.Public = true}, {}},
        {{.Instance = true, .Static = true}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(TypeExt::GetMembers(t, c.filter)), c.names);
}

TEST(MemberInfoExtTest, MemberTypesByKind) {
    const TypeInfo& kinds = TypeOf<Kinds>();
    EXPECT_EQ(&MemberInfoExt::GetTypeExt(*kinds.FindMember("pub")), &TypeOf<int>());
    const TypeInfo& nested = MemberInfoExt::GetTypeExt(*kinds.FindMember("Inner"));
    EXPECT_TRUE(nested.Is(TypeFlag::Array));
    EXPECT_EQ(nested.element, &TypeOf<Object>());
    EXPECT_EQ(&MemberInfoExt::GetTypeExt(*kinds.FindMethod("Count", 0)), &TypeOf<Object>());
    const TypeInfo& mixer = TypeOf<Mixer>();
    EXPECT_EQ(&MemberInfoExt::GetTypeExt(*mixer.FindMember("missing")), &TypeOf<Group>()) << "a Group* holds a Group";
    EXPECT_EQ(&MemberInfoExt::GetTypeExt(*mixer.FindMember("target")), &TypeOf<SceneObject>());
    EXPECT_EQ(&MemberInfoExt::GetTypeExt(*mixer.FindMember("extras")), &TypeOf<std::vector<Sampler>>());

    Kinds k;
    const Instance inst{&k, &kinds};
    EXPECT_TRUE(MemberInfoExt::GetValue(*kinds.FindMethod("Count", 0), inst).empty()) << "only fields and properties have values";
    MemberInfoExt::SetValue(*kinds.FindMember("pub"), inst, Value::Of(9));
    EXPECT_EQ(k.pub, 9);
    MemberInfoExt::SetValue(*kinds.FindMethod("Count", 0), inst, Value::Of(9)); // does nothing
}

TEST_F(ObjectExtTest, GathersTheManagersOwnPublicGroupsInDeclarationOrder) {
    const auto groups = ObjectExt::GetTypeValues<Group>(*mixer, kOwnPublic);
    ASSERT_EQ(groups.size(), 4u) << "Master, Ambience, Effects and the empty `missing`";
    EXPECT_EQ(groups[0], &mixer->Master());
    EXPECT_EQ(groups[1], &mixer->Ambience());
    EXPECT_EQ(groups[2], &mixer->Effects());
    EXPECT_EQ(groups[3], nullptr) << "an absent value keeps its place";

    groups[0]->label = "master"; // the members themselves, not copies
    EXPECT_EQ(mixer->Master().label, "master");

    // Non-public backing fields come in only when asked for.
    const auto all = ObjectExt::GetTypeValues<Group>(
        *mixer, MemberFilter{.Instance = true, .Public = true, .NonPublic = true, .DeclaredOnly = true});
    EXPECT_EQ(all.size(), 7u);
}

TEST_F(ObjectExtTest, DerivedClassesAreFoundOnlyByInheritance) {
    Group g;
    mixer->missing = &g;
    const auto exact = ObjectExt::GetTypeValues<Group>(*mixer, kOwnPublic);
    const auto inherited = ObjectExt::GetTypeValuesByInheritance<Group>(*mixer, kOwnPublic);
    EXPECT_EQ(exact, (std::vector<Group*>{&mixer->Master(), &mixer->Ambience(), &mixer->Effects(), &g}));
    EXPECT_EQ(inherited,
              (std::vector<Group*>{&mixer->Master(), &mixer->Ambience(), &mixer->Effects(), &g, static_cast<Group*>(&mixer->loud)}));
    EXPECT_TRUE(ObjectExt::GetTypeValues<LoudGroup>(*mixer, kOwnPublic).size() == 1u);
}

TEST_F(ObjectExtTest, DescentDepthDecidesWhichSamplersAreFound) {
    const std::vector<Sampler*> none = ObjectExt::GetTypeValues<Sampler>(*mixer, kOwnPublic);
    EXPECT_EQ(none, std::vector<Sampler*>{&mixer->direct}) << "nothing held by member objects without descent";
    EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(*mixer, 0, kOwnPublic, {}), none);

    const std::vector<Sampler*> oneLevel{&mixer->gameplay.swing, &mixer->gameplay.cut, &mixer->ui.swing, &mixer->ui.cut,
                                         &mixer->direct};
    EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(*mixer, 1, kOwnPublic, {}), oneLevel)
        << "both members of type Bank are searched, in order, depth first";

    const std::vector<Sampler*> everywhere{&mixer->gameplay.swing, &mixer->gameplay.cut, &mixer->gameplay.deeper.hidden,
                                           &mixer->ui.swing,       &mixer->ui.cut,       &mixer->ui.deeper.hidden,
                                           &mixer->direct};
    EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(*mixer, kOwnPublic, {}), everywhere);
    EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(*mixer, 2, kOwnPublic, {}), everywhere);
    // Neither the list of extras nor the engine's scene object is looked into.
    for (const Sampler& s : mixer->extras)
        for (Sampler* found : everywhere) EXPECT_NE(found, &s);
}

TEST_F(ObjectExtTest, TypesToSkipAreNotEntered) {
    const ObjectExt::TypeList skip{&TypeOf<Deeper>()};
    const std::vector<Sampler*> found = ObjectExt::GetTypeValuesBranched<Sampler>(*mixer, kOwnPublic, skip);
    EXPECT_EQ(
        found,
        (std::vector<Sampler*>{&mixer->gameplay.swing, &mixer->gameplay.cut, &mixer->ui.swing, &mixer->ui.cut, &mixer->direct}));
    EXPECT_EQ(skip.size(), 1u);
    const ObjectExt::TypeList skipBanks{&TypeOf<Bank>()};
    EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(*mixer, kOwnPublic, skipBanks), std::vector<Sampler*>{&mixer->direct});
}

TEST(ObjectExtPlainTest, OwnClassIsNotEnteredAndCyclesEnd) {
    Node a, b;
    Link toB;
    a.next = &b; // a member of the node's own class: never entered, so b.own is not found
    a.link = &toB; // entered
    toB.back = &a; // leads back to a Node. The root's own class is not on the skip list, so this
        // enters a once more; below that, Link and Node are skipped and the search ends.
    const std::vector<Sampler*> found = ObjectExt::GetTypeValuesBranched<Sampler>(a, {});
    EXPECT_EQ(found, (std::vector<Sampler*>{&a.own, &toB.mark, &a.own}));

    const std::vector<Sampler*> oneLevel = ObjectExt::GetTypeValuesByInheritanceBranched<Sampler>(a, 1, {});
    EXPECT_EQ(oneLevel, (std::vector<Sampler*>{&toB.mark, &a.own}));
}

TEST(ObjectExtPlainTest, ReadErrorsStopOnlyTheMatchingStep) {
    Fragile f;
    // The failing property is a Bank: deciding whether to enter it swallows the error.
    EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(f, {}), std::vector<Sampler*>{&f.fine});
    // A failing property of the type sought reaches the caller.
    VeryFragile v;
    EXPECT_THROW(ObjectExt::GetTypeValues<Sampler>(v), std::runtime_error);
}

TEST_F(ObjectExtTest, ValuesOfScalarTypesAreCopiesAndCanBeWritten) {
    const auto gains = ObjectExt::GetTypeValues<float>(*mixer, kOwnPublic);
    ASSERT_EQ(gains.size(), 1u);
    EXPECT_EQ(gains[0], std::optional<float>(0.5f));

    const TypeInfo& t = TypeOf<Mixer>();
    const auto members = TypeExt::GetMembers(t, kOwnPublic);
    MemberInfoExt::SetValues<float>(members, InstanceOf(*mixer), 0.25f);
    EXPECT_EQ(mixer->gain, 0.25f);
    EXPECT_EQ(mixer->loud.boost, 6.f) << "only the searched object's own members";

    Group replacement;
    replacement.label = "new";
    const std::vector<const MemberInfo*> onlyMissing{t.FindMember("missing")};
    MemberInfoExt::SetValues<Group>(onlyMissing, InstanceOf(*mixer), &replacement);
    EXPECT_EQ(mixer->missing, &replacement) << "a pointer member takes the object itself";
    MemberInfoExt::SetValues<Group>(onlyMissing, InstanceOf(*mixer), nullptr);
    EXPECT_EQ(mixer->missing, nullptr);
    const std::vector<const MemberInfo*> loud{t.FindMember("loud")};
    LoudGroup louder;
    louder.boost = 12.f;
    MemberInfoExt::SetValues<LoudGroup>(loud, InstanceOf(*mixer), &louder);
    EXPECT_EQ(mixer->loud.boost, 12.f) << "a member held by value takes a copy";
    EXPECT_THROW(MemberInfoExt::SetValues<LoudGroup>(loud, InstanceOf(*mixer), nullptr), ValueError);
    // The group properties have no setter: writing them is refused.
    EXPECT_THROW(MemberInfoExt::SetValues<Group>(members, InstanceOf(*mixer), &replacement), ValueError);
}

TEST_F(ObjectExtTest, FilterlessFormsIncludeInheritedMembers) {
    const auto flags = ObjectExt::GetTypeValues<bool>(*mixer);
    ASSERT_EQ(flags.size(), 1u) << "Component's enabled";
    EXPECT_EQ(flags[0], std::optional<bool>(true));
    EXPECT_TRUE(ObjectExt::GetTypeValues<bool>(*mixer, kOwnPublic).empty());
}

TEST(ObjectExtPlainTest, CastCopiesSharedPropertiesExceptIgnoredOnes) {
    Abc source;
    source.a = 100;
    source.b = 200;
    source.c = 300;
    const Bcd copy = ObjectExt::Cast<Bcd>(source, {"C"});
    EXPECT_EQ(copy.b, 200);
    EXPECT_EQ(copy.c, 30) << "ignored";
    EXPECT_EQ(copy.d, 40) << "no such property on the source";
    // Properties that cannot be written are skipped, the others still copied.
    const Abc back = ObjectExt::Cast<Abc>(Bcd{}, {});
    EXPECT_EQ(back.b, 2);
}

TEST(TypeExtTest, ModulesOfTypes) {
    struct Case {
        const TypeInfo* type;
        bool system, platform;
    } cases[] = {
        {&TypeOf<std::string>(), true, false}, {&TypeOf<int>(), true, false},       {&TypeOf<std::vector<int>>(), true, false},
        {&TypeOf<SceneObject>(), false, true}, {&TypeOf<glm::vec3>(), false, true}, {&TypeOf<Group>(), false, false},
        {&TypeOf<Mixer>(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypeExt::IsSystemType(*c.type), c.system) << c.type->name;
        EXPECT_EQ(TypeExt::IsPlatformType(*c.type), c.platform) << c.type->name;
    }
}

} // namespace

// A plain object held through its base class is searched as the class it really is, like a
// component: its own members count, whether it is the object searched or a member object entered
// on the way down.
TEST(ObjectExtPlainTest, PlainObjectsAreSearchedAsTheirRuntimeClass) {
    TypeOf<EchoGroup>(); // described, as the game's type registration describes every class it uses
    EchoGroup echo, otherEcho;
    Group plain;
    struct Case {
        const char* name;
        Group* first;
        Group* second;
        std::vector<Sampler*> direct; // searching *first itself
        std::vector<Sampler*> branched; // searching a holder of both
    };
    const Case cases[] = {
        {"a derived group", &echo, nullptr, {&echo.tail}, {&echo.tail}},
        {"two derived groups", &echo, &otherEcho, {&echo.tail}, {&echo.tail, &otherEcho.tail}},
        {"a base group, then a derived one", &plain, &echo, {}, {&echo.tail}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Group& asBase = *c.first;
        EXPECT_EQ(ObjectExt::GetTypeValues<Sampler>(asBase), c.direct);
        EXPECT_EQ(ObjectExt::GetTypeValues<Sampler>(asBase, kOwnPublic), c.direct);
        EXPECT_EQ(ObjectExt::GetTypeValuesByInheritance<Sampler>(asBase), c.direct);
        GroupHolder holder;
        holder.first = c.first;
        holder.second = c.second;
        EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(holder, {}), c.branched);
        EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(holder, 1, {}), c.branched);
        EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(holder, 0, {}), std::vector<Sampler*>{})
            << "no descent, nothing found";
    }
    // A member of the derived class is written through the base-class view.
    Group& asBase = echo;
    ObjectExt::GetTypeValues<Sampler>(asBase)[0]->volume = 0.25f;
    EXPECT_EQ(echo.tail.volume, 0.25f);
}

// A plain object whose class nobody has described yet is still searched as that class, as a
// component always is: its own members count, at any depth of derivation and of the search.
TEST(ObjectExtPlainTest, ObjectsOfClassesNotYetDescribedAreSearchedAsTheirOwnClass) {
    ASSERT_EQ(TypeRegistry::Get().Find(typeid(HintPanel)), nullptr) << "the test needs classes nobody has described";
    ASSERT_EQ(TypeRegistry::Get().Find(typeid(BigMenuPanel)), nullptr);
    ASSERT_EQ(TypeRegistry::Get().Find(typeid(QuitPanel)), nullptr);
    TypeOf<MenuPanel>(); // the middle class is known, the last one not

    HintPanel hint;
    BigMenuPanel big;
    QuitPanel quit;
    PanelSlot holdsHint, holdsBig;
    holdsHint.panel = &hint;
    holdsBig.panel = &big;
    PanelScreen screen; // two member objects down
    screen.slot.panel = &quit;
    EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(holdsHint, {}), (std::vector<Sampler*>{&hint.open, &hint.hint}))
        << "a derived panel held through the base";
    EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(holdsBig, 1, {}), (std::vector<Sampler*>{&big.open, &big.menu, &big.big}))
        << "two steps of derivation";
    EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(screen, {}), (std::vector<Sampler*>{&quit.open, &quit.quit}))
        << "two member objects down";
    EXPECT_EQ(ObjectExt::GetTypeValuesBranched<Sampler>(screen, 1, {}), std::vector<Sampler*>{}) << "one level is not enough";
    // As the object searched itself, through a base-class reference.
    const Panel& asBase = hint;
    EXPECT_EQ(ObjectExt::GetTypeValues<Sampler>(asBase), (std::vector<Sampler*>{&hint.open, &hint.hint}));
    EXPECT_EQ(ObjectExt::GetTypeValuesByInheritance<Sampler>(asBase, kOwnPublic), std::vector<Sampler*>{&hint.hint});
}
