// Scene and template files build the objects they describe, with every kind of field value, and
// templates are loaded once and shared, however they mention each other.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "SceneFileFixture.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

using namespace platform;
using namespace scene_test;

namespace {

// Loads scene and template files and compares the objects built from them with what the text says.
// The fixture writes a main scene and two templates that mention each other. LoadScene parses a
// file and builds it into the fixture's scene, LoadSceneFile gives the parsed description alone,
// LoadTemplate returns the shared template of a name, and Clone turns a template into live
// objects. Later tests turn to failures: a fault in the text builds nothing, an exception during
// building is undone, and a template that failed to load is not kept.
const char* kCrate = R"(components:
  - type: Gadget
    label: crate
    target: Lid/Handle
    partner: Lid
    receivers: [Lid/Handle, ~]
    spawn: {template: Plank}
    onScore:
      - {target: Lid/Handle, component: Receiver, method: Take}
children:
  - name: Lid
    transform: {position: [0, 1, 0]}
    components:
      - type: Gadget
        label: lid
    children:
      - name: Handle
        components:
          - type: Receiver
)";

// Mentions the crate that mentions it, and itself.
const char* kPlank = R"(name: Board
components:
  - type: Gadget
    partner: ""
    spawn: {template: Crate}
    spawns: [{template: Plank}, {template: Crate}, ~]
)";

const char* kMainScene = R"(templates: [Crate]
objects:
  - name: UI
    children:
      - name: Overlay
        children:
          - name: Back
            components:
              - type: Receiver
  - name: Game
    transform: {position: [1, 2], rotation: 90, scale: 2}
    components:
      - type: Gadget
        flag: true
        count: -7
        small: 255
        big: -9007199254740991
        speed: 2.5
        precise: 0.1
        label: hello
        mood: Angry
        size: [1, 2]
        offset: [3, 4]
        rect: [1, 2, 3, 4]
        tint: "#ff800080"
        turn: [0, 0, 45]
        weights: [0.5, 1, 2]
        tuning: {speed: 3, steps: [1, 2, 3], mood: Sleepy, anchor: /UI/Overlay}
        stages:
          - {speed: 1}
          - {speed: 2, steps: [4]}
        target: /UI/Overlay/Back
        partner: {path: /Game/Child, component: Gadget}
        receivers: [/UI/Overlay/Back, UI/Overlay/Back]
        spawn: {template: Crate}
        spawns: [{template: Plank}]
        sprite: {sprite: coin}
        clip: {clip: cut}
        font: {font: main}
        volume: 0.25
        secret: 9
        onPress:
          - {target: /UI/Overlay/Back, component: Receiver, method: Ping}
          - {target: /UI/Overlay/Back, component: Receiver, method: Take, argument: 42}
          - {target: /UI/Overlay/Back, component: Receiver, method: SetMood, argument: Sleepy}
          - {target: /UI/Overlay/Back, component: Receiver, method: Say, argument: pressed}
        onScore:
          - {target: /UI/Overlay/Back, component: Receiver, method: Take}
    children:
      - name: Child
        active: false
        transform: {rotation: [90, 0, 0], scale: [2, 3]}
        components:
          - type: Gadget
            enabled: false
            tint: [0, 0.5, 1]
      - name: Physics
        components:
          - type: Shape
            radius: 2
)";

class SceneLoaderTest : public SceneFileTest {
protected:
    void SetUp() override {
        // The base class has to run first, because it sets the asset root and registers the types
        // and asset kinds these files use.
        SceneFileTest::SetUp();
        Write("templates/Crate.yaml", kCrate);
        Write("templates/Plank.yaml", kPlank);
        Write("scenes/Main.yaml", kMainScene);
        // Empty files are enough for the assets, since the tests look at an asset's name and at
        // how often assets were loaded, not at contents.
        Write("sprites/coin.png", "");
        Write("audio/cut.wav", "");
        Write("fonts/main.ttf", "");
    }
};

TEST_F(SceneLoaderTest, SceneFieldsTakeTheirWrittenValues) {
    // The count is compared as a difference, so loads made before this point do not matter.
    const int loadsBefore = FakeLoadCount();
    const std::vector<SceneObject*> roots = LoadScene("scenes/Main.yaml", scene());
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "UI");
    SceneObject* game = scene().Find("/Game");
    ASSERT_NE(game, nullptr);
    auto* g = game->GetComponent<Gadget>();
    ASSERT_NE(g, nullptr);

    // Parts left out are filled in: `[1, 2]` gets z = 0, the single rotation 90 turns about z, and
    // the single scale 2 applies to all three axes.
    EXPECT_EQ(game->transform().localPosition(), glm::vec3(1, 2, 0));
    EXPECT_NEAR(game->transform().localEulerAngles().z, 90.f, 1e-3f);
    EXPECT_EQ(game->transform().localScale(), glm::vec3(2, 2, 2));

    EXPECT_TRUE(g->flag);
    EXPECT_EQ(g->count, -7);
    EXPECT_EQ(g->small, 255);
    EXPECT_EQ(g->big, -9007199254740991LL);
    EXPECT_FLOAT_EQ(g->speed, 2.5f);
    EXPECT_DOUBLE_EQ(g->precise, 0.1);
    EXPECT_EQ(g->label, "hello");
    EXPECT_EQ(g->mood, Mood::Angry);
    EXPECT_EQ(g->size, glm::vec2(1, 2));
    EXPECT_EQ(g->offset, glm::vec3(3, 4, 0));
    EXPECT_EQ(g->rect, glm::vec4(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(g->tint.r, 1.f);
    // `#ff800080` is read as red, green, blue and alpha with two hex digits each: ff is 255/255 =
    // 1, 80 is 128/255, 00 is 0, and the last 80 makes alpha 128/255 as well.
    EXPECT_NEAR(g->tint.g, 128.f / 255.f, 1e-6f);
    EXPECT_FLOAT_EQ(g->tint.b, 0.f);
    EXPECT_NEAR(g->tint.a, 128.f / 255.f, 1e-6f);
    // The field holds a rotation and not the three angles, so it is compared component by
    // component with what Transform::Euler makes of the same angles.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(g->turn, Transform::Euler({0, 0, 45}), 1e-6f)));
    EXPECT_EQ(g->weights, (std::vector<float>{0.5f, 1.f, 2.f}));
    EXPECT_FLOAT_EQ(g->tuning.speed, 3.f);
    EXPECT_EQ(g->tuning.steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g->tuning.mood, Mood::Sleepy);
    EXPECT_EQ(g->tuning.anchor.get(), scene().Find("/UI/Overlay"));
    ASSERT_EQ(g->stages.size(), 2u);
    EXPECT_FLOAT_EQ(g->stages[0].speed, 1.f);
    EXPECT_FLOAT_EQ(g->stages[1].speed, 2.f);
    EXPECT_EQ(g->stages[1].steps, (std::vector<int>{4}));
    EXPECT_FLOAT_EQ(g->volume(), 0.25f);
    EXPECT_EQ(g->secret(), 9);
    EXPECT_EQ(g->created, 1);

    // References: by path, to the first component of a type, in lists.
    SceneObject* back = scene().Find("/UI/Overlay/Back");
    EXPECT_EQ(g->target.get(), back);
    SceneObject* child = scene().Find("/Game/Child");
    ASSERT_NE(child, nullptr);
    // This reference is written in the long form, with path and component. The others give a bare
    // path, and the component is then picked by the field's type.
    EXPECT_EQ(g->partner.get(), child->GetComponent<Gadget>());
    ASSERT_EQ(g->receivers.size(), 2u);
    EXPECT_EQ(g->receivers[0].get(), back->GetComponent<Receiver>());
    // The second entry has no leading slash. In a scene file such a path starts at the top as
    // well, so both entries lead to the same component.
    EXPECT_EQ(g->receivers[1].get(), back->GetComponent<Receiver>());

    // The inactive child and its disabled component.
    EXPECT_FALSE(child->activeSelf());
    EXPECT_FALSE(child->GetComponent<Gadget>()->enabled());
    // Three numbers leave alpha at 1.
    EXPECT_EQ(child->GetComponent<Gadget>()->tint, Color(0, 0.5f, 1, 1));
    // Two scale numbers leave z at 1, unlike the single number on Game, which covers all three
    // axes.
    EXPECT_EQ(child->transform().localScale(), glm::vec3(2, 3, 1));
    EXPECT_NEAR(child->transform().localEulerAngles().x, 90.f, 1e-3f);

    // Shape brought its Body along.
    SceneObject* physics = scene().Find("/Game/Physics");
    ASSERT_NE(physics, nullptr);
    // The file lists Shape alone. Shape requires Body, which is added for it, and that makes two.
    ASSERT_EQ(physics->components().size(), 2u);
    EXPECT_NE(physics->GetComponent<Body>(), nullptr);
    EXPECT_FLOAT_EQ(physics->GetComponent<Shape>()->radius, 2.f);

    // Assets through the database, each loaded once.
    ASSERT_NE(g->sprite, nullptr);
    EXPECT_EQ(g->sprite->name, "coin");
    EXPECT_EQ(g->clip->name, "cut");
    EXPECT_EQ(g->font->name, "main");
    // Compared by address, because the field must point at the shared template and not at a copy
    // of it.
    EXPECT_EQ(g->spawn, &LoadTemplate("Crate"));
    ASSERT_EQ(g->spawns.size(), 1u);
    EXPECT_EQ(g->spawns[0], &LoadTemplate("Plank"));
    // One load each for coin, cut and main. The templates were loaded too but do not add to this
    // count.
    EXPECT_EQ(FakeLoadCount() - loadsBefore, 3);

    // Bindings, with and without a constant argument.
    auto* r = back->GetComponent<Receiver>();
    // One Invoke runs all four bindings: Ping, Take with 42, SetMood with Sleepy and Say with
    // `pressed`. Invoke passes nothing, so these values come from the file.
    g->onPress.Invoke();
    EXPECT_EQ(r->calls, 2);
    EXPECT_EQ(r->last, 42);
    EXPECT_EQ(r->mood, Mood::Sleepy);
    EXPECT_EQ(r->said, "pressed");
    // This binding has no `argument:`, so Take receives the event's own value and last goes from
    // 42 to 5.
    g->onScore.Invoke(5);
    EXPECT_EQ(r->last, 5);
}

// Crate mentions Plank, and Plank mentions Crate and itself. Loading can end only if a mention may
// refer to a template that is not finished yet, and the pointers must still be right afterwards.
TEST_F(SceneLoaderTest, TemplatesMentioningEachOtherLoadOnceAndCloneWithTheirOwnReferences) {
    const ObjectTemplate& crate = LoadTemplate("Crate");
    const ObjectTemplate& plank = LoadTemplate("Plank");
    EXPECT_EQ(&LoadTemplate("Crate"), &crate);
    EXPECT_EQ(crate.name, "Crate");
    // The name of a template comes from its file, and its root gets the same name unless the file
    // gives one, as Plank does with `name: Board`.
    EXPECT_EQ(crate.root.name, "Crate");
    EXPECT_EQ(plank.root.name, "Board");
    EXPECT_EQ(crate.where.file, Full("templates/Crate.yaml"));
    EXPECT_EQ(crate.where.line, 1);

    // glm::quat takes w first, so (1, 0, 0, 0) is no rotation.
    SceneObject& a = scene().Clone(crate, {5, 0, 0}, glm::quat(1, 0, 0, 0));
    SceneObject& b = scene().Clone(crate, {-5, 0, 0}, glm::quat(1, 0, 0, 0));
    for (SceneObject* clone : {&a, &b}) {
        auto* g = clone->GetComponent<Gadget>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->label, "crate");
        Transform* lid = clone->transform().Find("Lid");
        ASSERT_NE(lid, nullptr);
        // Paths inside a template start at its root, so each clone has to be bound to its own Lid
        // and Handle and not to those of the other clone.
        EXPECT_EQ(g->target.get(), &lid->Find("Handle")->gameObject());
        EXPECT_EQ(g->partner.get(), lid->gameObject().GetComponent<Gadget>());
        EXPECT_EQ(g->partner->label, "lid");
        ASSERT_EQ(g->receivers.size(), 2u);
        EXPECT_EQ(g->receivers[0].get(), lid->Find("Handle")->gameObject().GetComponent<Receiver>());
        EXPECT_TRUE(g->receivers[1].isNull());
        // The clone stands at y = 0 and Lid is placed 1 above it.
        EXPECT_FLOAT_EQ(lid->position().y, 1.f);
        g->onScore.Invoke(3);
        EXPECT_EQ(lid->Find("Handle")->gameObject().GetComponent<Receiver>()->last, 3);
        // Objects belong to a clone, but the templates it mentions are shared: both clones point
        // at the same Plank.
        EXPECT_EQ(g->spawn, &plank);
    }
    EXPECT_NE(a.transform().Find("Lid"), b.transform().Find("Lid"));

    SceneObject& p = scene().Clone(plank);
    auto* pg = p.GetComponent<Gadget>();
    EXPECT_EQ(pg->partner.get(), pg) << "an empty path is the template's root";
    EXPECT_EQ(pg->spawn, &crate);
    ASSERT_EQ(pg->spawns.size(), 3u);
    EXPECT_EQ(pg->spawns[0], &plank);
    EXPECT_EQ(pg->spawns[1], &crate);
    // A `~` in a list keeps its place as a null entry, which is why there are three entries and
    // not two.
    EXPECT_EQ(pg->spawns[2], nullptr);
}

// LoadTemplateFile takes a path with its extension and gives the caller a template of its own,
// while LoadTemplate takes a bare name and returns the shared one. What the copy mentions still
// leads to the shared templates.
TEST_F(SceneLoaderTest, ATemplateFileLoadsAsAFreshCopySharingWhatItMentions) {
    const ObjectTemplate copy = LoadTemplateFile("templates/Crate.yaml");
    EXPECT_EQ(copy.name, "Crate");
    EXPECT_NE(&copy, &LoadTemplate("Crate"));
    ASSERT_EQ(copy.root.components.size(), 1u);
    SceneObject& c = scene().Clone(copy);
    EXPECT_EQ(c.GetComponent<Gadget>()->spawn, &LoadTemplate("Plank"));
}

// Outer needs Inner, Inner mentions Outer while Outer is still loading, and then `count: lots`
// fails. Both have to be dropped: a kept Inner would be half read, and a kept Outer would mention
// a template that never loaded.
TEST_F(SceneLoaderTest, AFailedLoadLeavesNoHalfParsedTemplateBehind) {
    Write("templates/Outer.yaml", "components:\n  - {type: Gadget, spawn: {template: Inner}}\n");
    Write("templates/Inner.yaml", "components:\n  - {type: Gadget, spawn: {template: Outer}, count: lots}\n");
    EXPECT_THROW(LoadTemplate("Outer"), SceneLoadError);
    EXPECT_FALSE(AssetDatabase::Get().IsLoaded("template", "Outer"));
    EXPECT_FALSE(AssetDatabase::Get().IsLoaded("template", "Inner"));
    // A second try fails the same way rather than handing out the broken half.
    EXPECT_THROW(LoadTemplate("Inner"), SceneLoadError);

    // The corrected file has to be read from disk. A leftover Inner from the failed tries would
    // hide the new count of 4.
    Write("templates/Inner.yaml", "components:\n  - {type: Gadget, spawn: {template: Outer}, count: 4}\n");
    const ObjectTemplate& outer = LoadTemplate("Outer");
    const ObjectTemplate& inner = LoadTemplate("Inner");
    SceneObject& o = scene().Clone(outer);
    EXPECT_EQ(o.GetComponent<Gadget>()->spawn, &inner);
    SceneObject& i = scene().Clone(inner);
    EXPECT_EQ(i.GetComponent<Gadget>()->count, 4);
    EXPECT_EQ(i.GetComponent<Gadget>()->spawn, &outer);
}

// The fault sits in the second object, so the whole file has to be checked before the first one is
// built. Otherwise Fine would be left in the scene.
TEST_F(SceneLoaderTest, ASceneWithAMistakeBuildsNothing) {
    Write("scenes/Bad.yaml", "objects:\n  - name: Fine\n    components: [{type: Gadget}]\n  - name: Bad\n    components: [{type: Gadget, target: /Nowhere}]\n");
    scene().CreateObject("Before");
    EXPECT_THROW(LoadScene("scenes/Bad.yaml", scene()), SceneLoadError);
    ASSERT_EQ(scene().Roots().size(), 1u);
    EXPECT_EQ(scene().Roots()[0]->name(), "Before");
}

// The text of this file is correct; the failure comes from creating Fragile, with First listed
// before it and Third after it.
TEST_F(SceneLoaderTest, ASceneWhoseBuildingFailsHalfWayIsTakenDownAgain) {
    Write("scenes/Fragile.yaml", R"(objects:
  - name: First
    components: [{type: Receiver}]
    children: [{name: Inner, components: [{type: Gadget}]}]
  - name: Second
    components: [{type: Fragile, breaks: true}]
  - name: Third
    components: [{type: Gadget}]
)");
    SceneObject& before = scene().CreateObject("Before");
    before.AddComponent<Gadget>();
    try {
        LoadScene("scenes/Fragile.yaml", scene());
        FAIL() << "expected the creation hook's error";
    } catch (const std::runtime_error& e) {
        // The hook's own exception has to arrive with its message unchanged, not wrapped in a load
        // error.
        EXPECT_STREQ(e.what(), "Fragile broke while being created");
    }
    EXPECT_EQ(scene().Find("/First"), nullptr);
    EXPECT_EQ(scene().Find("/Second"), nullptr);
    EXPECT_EQ(scene().Find("/Third"), nullptr);
    ASSERT_EQ(scene().Roots().size(), 1u);
    // What was in the scene before the load must survive the clean-up, so the remaining root is
    // compared by address and must still be alive.
    EXPECT_EQ(scene().Roots()[0], &before);
    EXPECT_TRUE(before.IsAlive());
    StepFrames(2); // the frame releases the destroyed trees; nothing of them runs
    // This counts objects and not just roots, so a leftover child such as Inner would show up
    // here.
    EXPECT_EQ(scene().objectCount(), 1u);
}

TEST_F(SceneLoaderTest, AbsolutePathsMayNameObjectsAlreadyInTheScene) {
    Write("scenes/Extra.yaml", "objects:\n  - name: Extra\n    components: [{type: Gadget, target: /Kept/Deep}]\n");
    SceneObject& kept = scene().CreateObject("Kept");
    SceneObject& deep = scene().CreateObject("Deep", &kept);
    // On its own the file names an object it does not have.
    EXPECT_THROW(LoadSceneFile("scenes/Extra.yaml"), SceneLoadError);
    // Given the scene, the loader can resolve `/Kept/Deep` against objects that are already there,
    // so the same file now loads.
    LoadScene("scenes/Extra.yaml", scene());
    EXPECT_EQ(scene().Find("/Extra")->GetComponent<Gadget>()->target.get(), &deep);
}

// Works on the parsed description alone; nothing is built into the scene.
TEST_F(SceneLoaderTest, SceneFileListsItsPreloadedTemplatesAndObjects) {
    const SceneFile f = LoadSceneFile("scenes/Main.yaml");
    EXPECT_EQ(f.file, Full("scenes/Main.yaml"));
    ASSERT_EQ(f.templates.size(), 1u);
    EXPECT_EQ(f.templates[0], &LoadTemplate("Crate"));
    ASSERT_EQ(f.objects.size(), 2u);
    EXPECT_EQ(f.objects[1].name, "Game");
    EXPECT_EQ(f.objects[1].where.line, 10);
    // The position of an object is that of its first key and not of the dash: two spaces and `- `
    // put `name` at column 5.
    EXPECT_EQ(f.objects[1].where.column, 5);
    // Every description says where it was written.
    const ComponentDesc& g = f.objects[1].components[0];
    EXPECT_EQ(g.where.line, 13);
    ASSERT_FALSE(g.fields.empty());
    EXPECT_EQ(g.fields[0].value->where.line, 14);
    EXPECT_EQ(g.fields[0].value->where.column, 15);
}

// An absolute path in a template refers to the scene it is cloned into, which is not known when
// the file is read. Loading therefore accepts it and Clone is what checks it.
TEST_F(SceneLoaderTest, PathsInsideATemplateThatNameTheSceneAreCheckedWhenCloned) {
    Write("templates/Pointer.yaml", "components:\n  - type: Gadget\n    target: /Somewhere/Else\n");
    const ObjectTemplate& t = LoadTemplate("Pointer");
    try {
        scene().Clone(t);
        FAIL() << "expected a TemplateError";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.where().file, Full("templates/Pointer.yaml"));
        // The place still points into the template file, although the error is raised long after
        // parsing: `target` starts at column 5 and its value 8 characters later, at 13.
        EXPECT_EQ(e.where().line, 3);
        EXPECT_EQ(e.where().column, 13);
    }
    SceneObject& s = scene().CreateObject("Somewhere");
    SceneObject& e = scene().CreateObject("Else", &s);
    // The same template clones without being loaded again once the objects exist, so the path is
    // looked up anew at each clone.
    SceneObject& c = scene().Clone(t);
    EXPECT_EQ(c.GetComponent<Gadget>()->target.get(), &e);
}

// A file loaded into a scene that already has a root of a name the file's own roots use: a path
// through that name could mean either, so it is refused rather than bound to one of them.
TEST_F(SceneLoaderTest, APathThroughARootNameTheSceneAlreadyHasIsAmbiguous) {
    Write("scenes/Again.yaml", "objects:\n  - name: Kept\n  - name: User\n    components: [{type: Gadget, target: /Kept}]\n");
    SceneObject& kept = scene().CreateObject("Kept");
    try {
        LoadScene("scenes/Again.yaml", scene());
        FAIL() << "the path was bound to one of the two";
    } catch (const SceneLoadError& e) {
        EXPECT_EQ(e.where().line, 4) << e.what();
        EXPECT_NE(e.message().find("the path '/Kept' is ambiguous: 2 objects named 'Kept' at the top of the scene"), std::string::npos)
            << e.message();
        // One of the two comes from the file and the other was made by the test; the message tells
        // them apart.
        EXPECT_NE(e.message().find("(1 already in the scene)"), std::string::npos) << e.message();
    }
    ASSERT_EQ(scene().Roots().size(), 1u) << "nothing of the file is built";
    EXPECT_EQ(scene().Roots()[0], &kept);
}

// A '.' step stays where the walk is, in scene files, in templates and in a lookup at run time.
TEST_F(SceneLoaderTest, APathWithADotStepNamesTheObjectWithoutIt) {
    const char* paths[] = {"/UI/./Overlay/Back", "./UI/Overlay/Back", "/UI/Overlay/Back/.", "UI/././Overlay/Back"};
    std::string file =
        "objects:\n  - name: UI\n    children:\n      - name: Overlay\n        children:\n          - name: Back\n";
    // Adds one User root per path, so with UI as root 0, root i + 1 belongs to paths[i]. The Users
    // may share a name because no path goes through it.
    for (const char* p : paths) file += std::string("  - name: User\n    components: [{type: Gadget, target: ") + p + "}]\n";
    Write("scenes/Dots.yaml", file);
    Write("templates/Dotted.yaml",
          "components:\n  - {type: Gadget, target: ./Lid/./Handle, partner: Lid/.}\n"
          "children:\n  - name: Lid\n    components: [{type: Gadget}]\n"
          "    children: [{name: Handle}]\n");
    const std::vector<SceneObject*> roots = LoadScene("scenes/Dots.yaml", scene());
    // The returned list holds UI and one User for each path, 1 + 4 = 5 roots.
    ASSERT_EQ(roots.size(), 1u + std::size(paths));
    SceneObject* back = scene().Find("/UI/Overlay/Back");
    ASSERT_NE(back, nullptr);
    for (std::size_t i = 0; i < std::size(paths); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(roots[i + 1]->GetComponent<Gadget>()->target.get(), back);
        // The lookup at run time has to agree with what the loader bound for the same text.
        EXPECT_EQ(scene().Find(paths[i]), back);
    }
    SceneObject& clone = scene().Clone(LoadTemplate("Dotted"));
    SceneObject& lid = clone.transform().Find("Lid")->gameObject();
    EXPECT_EQ(clone.GetComponent<Gadget>()->target.get(), &clone.transform().Find("Lid/Handle")->gameObject());
    // `Lid/.` ends on Lid itself, so the reference takes the Gadget there.
    EXPECT_EQ(clone.GetComponent<Gadget>()->partner.get(), lid.GetComponent<Gadget>());
    EXPECT_EQ(clone.transform().Find("./Lid/./Handle"), clone.transform().Find("Lid/Handle"));
}

} // namespace
