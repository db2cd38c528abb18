// Every mistake in a scene or template file stops the load with the file, the line and column it
// was made at, and what was expected there.
#include <gtest/gtest.h>

#include <sstream>

#include "SceneFileFixture.h"

using namespace platform;

namespace {

// Feeds broken scene and template files to the loader and checks the error that comes back. A row
// holds the faulty text with the expected place and words; the parameterized tests write that text
// under the asset folder and pass the row to ExpectError, which loads the scene and inspects the
// SceneLoadError. Field rows are spliced into a working scene, file rows are a whole scene, and
// template rows are reached through a scene that mentions them. The plain tests at the end cover
// faults in the path itself, a scene file outside the folder and siblings that share a name.
struct ErrorCase {
    const char* label;
    std::string text; // see the two tables below for what it is
    // Line and column count from 1 in the file as it is written to disk, so for a field row they
    // include the ten lines of kFieldScene and the indent put before the text.
    int line;
    int column;
    // The message only has to contain this, so a row pins the words that matter and leaves the
    // rest free. Line and column must match exactly.
    const char* phrase;
};

// GoogleTest prints a parameter through this operator when a case fails, so the output shows the
// label instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.label; }

class SceneLoadErrorTest : public SceneFileTest {
protected:
    // The base class goes first, since it registers the component types and asset kinds the rows
    // name and points the database at the temporary folder.
    void SetUp() override {
        SceneFileTest::SetUp();
        // With coin present, the rows `sprite: coin` and `{sprit: coin}` can fail only for their
        // form, not for a missing file. In the same way cut.wav leaves the kind of asset as the
        // one thing wrong with `sprite: {clip: cut}`.
        Write("sprites/coin.png", "");
        // The Spawner rows fill their required asset with this template, so that the fault each
        // row is about is the one reported.
        Write("templates/T.yaml", "name: T\n");
        Write("audio/cut.wav", "");
    }

    // Loads the file and checks the error's place and words.
    void ExpectError(const std::string& loadPath, const std::string& errorFile, const ErrorCase& c) {
        // The checks below report and carry on, so one row can fail several of them. The trace
        // puts the row's label next to each failure.
        SCOPED_TRACE(c.label);
        try {
            // Both paths are relative to the asset folder, but errorFile goes through Full because
            // the error carries the full path. The two differ when the fault lies in a template
            // the scene mentions.
            LoadSceneFile(loadPath);
            // Reached when the load raises nothing. An exception of another type is not caught
            // here; it leaves the function and GoogleTest fails the test.
            ADD_FAILURE() << c.label << ": the file loaded";
        } catch (const SceneLoadError& e) {
            EXPECT_EQ(e.where().file, Full(errorFile)) << e.what();
            EXPECT_EQ(e.where().line, c.line) << e.what();
            EXPECT_EQ(e.where().column, c.column) << e.what();
            EXPECT_NE(e.message().find(c.phrase), std::string::npos) << "message: " << e.message();
            std::ostringstream place;
            place << Full(errorFile) << ":" << c.line << ":" << c.column << ": ";
            // With a start of 0, rfind can match at index 0 or not at all, which makes this a test
            // for a prefix. For the first field row the prefix ends in `scenes/case.yaml:11:16: `.
            EXPECT_EQ(std::string(e.what()).rfind(place.str(), 0), 0u) << e.what();
        }
    }
};

// A field of the Gadget on /A. The text is written at line 11, column 9 of:
const char* kFieldScene = R"(objects:
  - name: UI
    children:
      - name: Overlay
        children:
          - name: Back
            components: [{type: Receiver}]
  - name: A
    components:
      - type: Gadget
)";

// Puts the indent before each line, so a row of several lines keeps its own nesting. getline drops
// the newline and the loop adds one back, so the result ends in a newline even when the text did
// not; an empty text gives an empty string.
std::string Indented(const std::string& text, const std::string& indent) {
    std::string out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out += indent + l + "\n";
    return out;
}

const char* kBinding = "onPress:\n  - target: /UI/Overlay/Back\n    component: Receiver\n";

// Columns are worked out from 9, where the field's key starts. In `count: 2.5` the value comes 7
// characters later, at 16. In `partner: {path: /A, component: Receiver}` the brace is at 18,
// `component` at 29 and its value at 40. The misspelt `spede` is placed at its key, the word
// `many` at the value, and a binding to a missing object at the start of the binding, column 13,
// rather than at the target's path.
const ErrorCase kFieldCases[] = {
    // numbers
    {"fraction for an int", "count: 2.5", 11, 16, "expected a whole number (int), found the fraction 2.5"},
    {"too big for a byte", "small: 256", 11, 16, "out of range for unsigned char (0 to 255)"},
    {"below an int", "count: -2147483649", 11, 16, "out of range for int"},
    {"above a 64-bit int", "big: 9223372036854775808", 11, 14, "out of range for long"},
    {"word for an int", "count: many", 11, 16, "expected a whole number (int), found 'many'"},
    {"quoted number", "count: \"3\"", 11, 16, "found the quoted string \"3\""},
    {"word for a float", "speed: fast", 11, 16, "expected a number (float), found 'fast'"},
    {"too big for a float", "speed: 1e39", 11, 16, "out of range for float"},
    {"not a number", "speed: nan", 11, 16, "expected a finite number"},
    {"number for a bool", "flag: 1", 11, 15, "expected true or false"},
    {"string for a list of floats", "weights: 3", 11, 18, "expected a list of float, found '3'"},
    {"fraction inside a struct's list", "tuning:\n  steps: [1, 2.5]", 12, 22, "found the fraction 2.5"},
    {"list for a string", "label: [a]", 11, 16, "expected a string, found a list"},
    // enums, vectors, colours, rotations
    {"unknown enum value", "mood: Happy", 11, 15, "expected one of Calm, Angry or Sleepy (Mood), found 'Happy'"},
    {"enum value in the wrong case", "mood: angry", 11, 15, "did you mean 'Angry'?"},
    {"three numbers for a Vector2", "size: [1, 2, 3]", 11, 15, "expected a Vector2 [x, y], found a list of 3"},
    {"word inside a vector", "offset: [1, x]", 11, 21, "found 'x'"},
    {"colour component above 1", "tint: [1, 2, 0]", 11, 19, "a colour component lies in 0..1, found 2"},
    {"unquoted hex colour", "tint: #ff0000", 11, 9, "an unquoted # starts a comment"},
    {"short hex colour", "tint: \"#ff00\"", 11, 15, "expected a colour"},
    {"two angles", "turn: [1, 2]", 11, 15, "expected a rotation"},
    // members
    {"unknown field", "spede: 1", 11, 9, "the type Gadget has no field 'spede' (did you mean 'speed'?)"},
    {"not serialized", "hidden: 1", 11, 9, "the field 'hidden' of Gadget is not serialized"},
    {"read-only property", "level: 3", 11, 9, "the property 'level' of Gadget is read-only"},
    {"method as a field", "Poke: 1", 11, 9, "'Poke' is a method of Gadget, not a field"},
    {"same field twice", "count: 1\ncount: 2", 12, 9, "the key 'count' appears twice"},
    {"class that is not serializable", "opaque: {x: 1}", 11, 17, "not a serializable class"},
    {"unknown field of a struct", "tuning: {sped: 1}", 11, 18, "the type Tuning has no field 'sped' (did you mean 'speed'?)"},
    {"map for a list of structs", "stages: {speed: 1}", 11, 17, "expected a list of Tuning, found a map"},
    // references
    {"missing child", "target: /UI/Nope", 11, 17, "the path '/UI/Nope' names no object: '/UI' has no child named 'Nope'"},
    {"missing root", "target: /Nope", 11, 17, "there is no root object named 'Nope'"},
    {"object without the component", "partner: /UI", 11, 18, "the object '/UI' has no Gadget component"},
    {"component of another type", "partner: {path: /A, component: Receiver}", 11, 40, "the type Receiver is not a Gadget"},
    {"reference without a path", "partner: {component: Gadget}", 11, 18, "a reference needs 'path:'"},
    {"list item without the component", "receivers: [/UI/Overlay/Back, /UI/Overlay]", 11, 39,
     "the object '/UI/Overlay' has no Receiver component (it has no components)"},
    {"missing object inside a struct", "tuning: {anchor: /UI/Nope}", 11, 26, "names no object"},
    // assets
    {"missing template", "spawn: {template: Nope}", 11, 27, "no template named 'Nope'"},
    {"template outside templates/", "spawn: {template: ../Secret}", 11, 27, "without '..'"},
    {"missing sprite", "sprite: {sprite: nope}", 11, 26, "the sprite 'nope' cannot be loaded"},
    {"sprite outside assets/", "sprite: {sprite: ../../outside}", 11, 26, "leaves the assets folder"},
    {"asset of another kind", "sprite: {clip: cut}", 11, 18, "a clip is not a FakeSprite"},
    {"unknown asset kind", "sprite: {sprit: coin}", 11, 18, "unknown asset kind 'sprit'"},
    {"bare asset name", "sprite: coin", 11, 17, "expected {sprite: name}"},
    // event bindings
    {"unknown method", std::string(kBinding) + "    method: Pong", 14, 21,
     "the type Receiver has no method 'Pong' taking no arguments (did you mean 'Ping'?)"},
    {"argument of the wrong kind", std::string(kBinding) + "    method: Take\n    argument: lots", 15, 23,
     "expected a whole number (int), found 'lots'"},
    {"method that needs an argument", std::string(kBinding) + "    method: Take", 14, 21, "give the binding an 'argument:'"},
    {"reference as an argument", std::string(kBinding) + "    method: Follow\n    argument: /A", 15, 23,
     "a binding's argument is a constant value"},
    {"event argument the method cannot take", "onScore:\n  - target: /UI/Overlay/Back\n    component: Receiver\n    method: Say",
     14, 21, "takes a string but the event passes a int"},
    {"binding to a missing object", "onPress:\n  - target: /Nowhere\n    component: Receiver\n    method: Ping", 12, 13,
     "there is no root object named 'Nowhere'"},
    {"binding to an object without the component", "onPress:\n  - target: /UI\n    component: Receiver\n    method: Ping", 12, 13,
     "the object '/UI' has no Receiver component"},
    {"binding to an unknown component type", "onPress:\n  - target: /UI\n    component: Receivr\n    method: Ping", 13, 24,
     "unknown component type 'Receivr' (did you mean 'Receiver'?)"},
    {"misspelt binding key", "onPress:\n  - target: /UI\n    methd: Ping", 13, 13, "unknown key 'methd' in a binding"},
    {"binding without a method", "onPress:\n  - target: /UI", 12, 13, "a binding needs 'method:'"},
    {"map for the bindings", "onPress: {target: /UI}", 11, 18, "expected a list of bindings"},
};

// GoogleTest runs the body once per row with a new fixture and its own SetUp, so the rows can
// share the file name case.yaml.
class FieldErrors : public SceneLoadErrorTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(FieldErrors, NameTheirPlace) {
    const ErrorCase& c = GetParam();
    Write("scenes/case.yaml", std::string(kFieldScene) + Indented(c.text, "        "));
    ExpectError("scenes/case.yaml", "scenes/case.yaml", c);
}
// Cases are named by their index in the table, so a row inserted in the middle renumbers those
// after it. Three of the number rows lie exactly one past a limit: 256 for a byte, -2147483649 for
// an int and 9223372036854775808 for a 64-bit int.
INSTANTIATE_TEST_SUITE_P(Values, FieldErrors, testing::ValuesIn(kFieldCases));

// Whole scene files.
const ErrorCase kFileCases[] = {
    {"bad YAML", "objects:\n  - name: A\n    components: [{type: Gadget]\n", 3, 31, "bad YAML: illegal flow end"},
    {"bad indentation", "objects:\n  - name: A\n   components: []\n", 3, 4, "bad YAML"},
    {"empty file", "", 1, 1, "the scene file is empty"},
    {"two documents", "objects: []\n---\nobjects: []\n", 3, 1, "expected one YAML document, found a second one"},
    {"list at the top", "- name: A\n", 1, 1, "expected a scene: a map with 'objects:'"},
    {"misspelt top key", "object: []\n", 1, 1,
     "unknown key 'object' in a scene (expected objects or templates) (did you mean 'objects'?)"},
    {"no objects", "templates: []\n", 1, 1, "a scene needs 'objects:'"},
    {"missing preloaded template", "templates: [Nope]\nobjects: []\n", 1, 13, "no template named 'Nope'"},
    {"object that is a word", "objects:\n  - A\n", 2, 5,
     "expected an object (a map with name, active, transform, components, children), found 'A'"},
    {"misspelt object key", "objects:\n  - name: A\n    postion: [1, 2]\n", 3, 5, "unknown key 'postion' in an object"},
    {"misspelt transform key", "objects:\n  - name: A\n    transform: {postion: [1, 2]}\n", 3, 17, "did you mean 'position'?"},
    {"one number for a position", "objects:\n  - name: A\n    transform:\n      position: [1]\n", 4, 17,
     "expected a position [x, y] or [x, y, z], found a list of 1"},
    {"name twice", "objects:\n  - name: A\n    name: B\n", 3, 5, "the key 'name' appears twice"},
    {"slash in a name", "objects:\n  - name: A/B\n", 2, 11, "an object's name cannot contain '/'"},
    {"word for active", "objects:\n  - name: A\n    active: yes\n", 3, 13, "expected true or false for 'active'"},
    {"map for the components", "objects:\n  - name: A\n    components: {type: Gadget}\n", 3, 17,
     "expected a list of components, found a map"},
    {"unknown type", "objects:\n  - name: A\n    components:\n      - type: Gadjet\n", 4, 15,
     "unknown component type 'Gadjet' (did you mean 'Gadget'?)"},
    {"plain class as a component", "objects:\n  - name: A\n    components:\n      - type: Tuning\n", 4, 15,
     "the type Tuning is not a component"},
    {"abstract component", "objects:\n  - name: A\n    components:\n      - type: Behaviour\n", 4, 15,
     "is abstract and cannot be added"},
    {"component without a type", "objects:\n  - name: A\n    components:\n      - {count: 1}\n", 4, 9, "a component needs 'type:'"},
    {"required component listed after", "objects:\n  - name: A\n    components:\n      - type: Shape\n      - type: Body\n", 5, 9,
     "Body is already added with Shape (at line 4), which requires it; list Body before Shape"},
    {"two siblings a path passes through",
     "objects:\n  - name: UI\n    children:\n      - name: Back\n      - name: Back\n  - name: A\n    components:\n      - "
     "{type: Gadget, target: /UI/Back}\n",
     8, 32, "the path '/UI/Back' is ambiguous: 2 objects named 'Back' under '/UI' (at lines 4:9 and 5:9)"},
    {"two roots a path passes through",
     "objects:\n  - name: A\n  - name: A\n  - name: B\n    components: [{type: Gadget, target: /A}]\n", 5, 41,
     "is ambiguous: 2 objects named 'A' at the top of the scene"},
    {"alias that contains itself", "objects:\n  - &a {name: X, children: [*a]}\n", 2, 5, "nested too deeply"},
    {"stray comma", ",", 1, 1, "bad YAML: unexpected ','"},
    {"stray comma after a document", "objects: []\n,\n", 2, 1, "bad YAML"},
    {"count beyond its bound",
     "objects:\n  - name: A\n    components:\n      - {type: Spawner, poolSize: 65, item: {template: T}, home: /A}\n", 4, 35,
     "the field 'poolSize' of Spawner: poolSize is at most 64, found 65"},
    {"required reference left empty",
     "objects:\n  - name: A\n    components:\n      - {type: Spawner, item: {template: T}, home: ~}\n", 4, 46,
     "the field 'home' of Spawner is required: Spawner cannot work without a path to an object"},
    {"required asset left empty", "objects:\n  - name: A\n    components:\n      - {type: Spawner, item: ~, home: /A}\n", 4, 25,
     "the field 'item' of Spawner is required: Spawner cannot work without an asset: {template: name}"},
    {"required reference not given", "objects:\n  - name: A\n    components:\n      - {type: Spawner, item: {template: T}}\n", 4,
     9, "Spawner needs 'home': Spawner cannot work without a path to an object"},
};

// A row here is the whole file, so its positions are counted in its own text. The Spawner rows
// differ in where they point: a poolSize of 65 at the value, column 35; an empty `home: ~` at the
// key, column 46; and a home that is not given at the component itself, column 9.
class FileErrors : public SceneLoadErrorTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(FileErrors, NameTheirPlace) {
    const ErrorCase& c = GetParam();
    Write("scenes/case.yaml", c.text);
    ExpectError("scenes/case.yaml", "scenes/case.yaml", c);
}
INSTANTIATE_TEST_SUITE_P(Values, FileErrors, testing::ValuesIn(kFileCases));

// Template files, reached from a scene: the error names the template's own file.
const ErrorCase kTemplateCases[] = {
    {"unknown field", "components:\n  - type: Gadget\n    cont: 1\n", 3, 5, "the type Gadget has no field 'cont'"},
    {"missing child", "components:\n  - type: Gadget\n    target: Arm/Nope\nchildren:\n  - name: Arm\n", 3, 13,
     "the path 'Arm/Nope' names no object: 'Arm' has no child named 'Nope'"},
    {"path above the root", "components:\n  - type: Gadget\n    target: ..\n", 3, 13, "'..' goes above the template's root"},
    {"two children a path passes through", "components:\n  - {type: Gadget, target: Arm}\nchildren:\n  - name: Arm\n  - name: Arm\n",
     2, 28, "the path 'Arm' is ambiguous: 2 objects named 'Arm' under the template's root"},
    {"child without the component", "components:\n  - {type: Gadget, partner: Arm}\nchildren:\n  - name: Arm\n", 2, 29,
     "the object 'Arm' has no Gadget component"},
    {"empty template", "", 1, 1, "the template file is empty"},
    {"value a setter refuses", "components:\n  - type: Spawner\n    item: {template: T}\n    home: \"\"\n    level: -3\n", 5, 12,
     "a level must be at least 0"},
};

// Positions count in the template's text. Paths in it start at the template's root and not at the
// top of the scene, which is why `Arm/Nope` has no leading slash and why `..` on the root's own
// component is refused.
class TemplateErrors : public SceneLoadErrorTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(TemplateErrors, NameTheTemplateFile) {
    const ErrorCase& c = GetParam();
    Write("templates/Broken.yaml", c.text);
    // This scene is correct apart from the template it mentions. Loading it has to load Broken as
    // well, so the fault shows up although nothing is cloned.
    Write("scenes/case.yaml", "objects:\n  - name: A\n    components:\n      - {type: Gadget, spawn: {template: Broken}}\n");
    ExpectError("scenes/case.yaml", "templates/Broken.yaml", c);
}
INSTANTIATE_TEST_SUITE_P(Values, TemplateErrors, testing::ValuesIn(kTemplateCases));

// Whoever reads the error needs both files: where() gives the template's, as the cases above
// check, and the message adds the place in the scene that asked for it.
TEST_F(SceneLoadErrorTest, ABrokenTemplateSaysWhereItIsUsed) {
    Write("templates/Broken.yaml", "components:\n  - type: Gadget\n    cont: 1\n");
    Write("scenes/case.yaml", "objects:\n  - name: A\n    components:\n      - {type: Gadget, spawn: {template: Broken}}\n");
    try {
        LoadSceneFile("scenes/case.yaml");
        FAIL() << "the file loaded";
    } catch (const SceneLoadError& e) {
        EXPECT_NE(e.message().find("(in the template 'Broken' used at " + Full("scenes/case.yaml") + ":4:42)"), std::string::npos)
            << e.what();
    }
}

// Faults in the path given to the loader, as opposed to faults in what a file says.
TEST_F(SceneLoadErrorTest, FilesOutsideTheAssetsFolderOrMissingAreRefused) {
    struct Case {
        const char* path;
        const char* phrase;
    };
    for (const Case& c :
         {Case{"../outside.yaml", "leaves the assets folder"}, Case{"scenes/Missing.yaml", "the file does not exist"}}) {
        SCOPED_TRACE(c.path);
        try {
            LoadSceneFile(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const SceneLoadError& e) {
            // There is no text to point into, so the line is 0, which cannot be mistaken for a
            // real line because those start at 1.
            EXPECT_EQ(e.where().line, 0);
            EXPECT_NE(e.message().find(c.phrase), std::string::npos) << e.what();
        }
        // The template loader must refuse the same two paths; here only the type of the error is
        // checked.
        EXPECT_THROW(LoadTemplateFile(c.path), SceneLoadError);
    }
    // What the files name stays inside the folder...
    try {
        // An absolute path is refused for its form: the words expected below are about being
        // relative, not about whether the file exists.
        LoadTemplateFile("/etc/hostname");
        ADD_FAILURE() << "loaded";
    } catch (const SceneLoadError& e) {
        EXPECT_NE(e.message().find("must be relative"), std::string::npos) << e.what();
    }
}

TEST_F(SceneLoadErrorTest, ASceneFileThePlayerNamesMayLiveAnywhere) {
    // ...but a scene file given on the command line is opened where it is, and its mistakes name it.
    const std::filesystem::path outside = std::filesystem::temp_directory_path() / "zintor-scene-outside-assets.yaml";
    // The full path goes straight to WriteFile, because Write would put the file under assets_.
    scene_test::WriteFile(outside, "objects:\n  - name: A\n    components:\n      - type: Nope\n");
    try {
        LoadSceneFile(outside.string());
        ADD_FAILURE() << "loaded";
    } catch (const SceneLoadError& e) {
        EXPECT_EQ(e.where().line, 4);
        // `type` starts at column 9, after the dash, and its value `Nope` 6 characters later, at
        // 15.
        EXPECT_EQ(e.where().column, 15);
        EXPECT_NE(std::string(e.what()).find(outside.string()), std::string::npos) << e.what();
    }
    // The file is not under assets_, so the test deletes it itself. The EXPECT checks above do not
    // return early, so this line is also reached after one of them fails.
    std::filesystem::remove(outside);
}

// The counterpart of the ambiguity rows. `/Sky/Sun` picks a child of Sky by the name Sun, which is
// unique, so the two Clouds beside it do not matter.
TEST_F(SceneLoadErrorTest, SiblingsMayShareANameWhenNoPathPassesThroughThem) {
    Write("scenes/Clouds.yaml", R"(objects:
  - name: Sky
    children:
      - name: Cloud
      - name: Cloud
      - name: Sun
  - name: A
    components: [{type: Gadget, target: /Sky/Sun}]
)");
    // Building into the scene, rather than just parsing, lets the next check follow the reference
    // to the object it was bound to.
    EXPECT_NO_THROW(LoadScene("scenes/Clouds.yaml", scene()));
    EXPECT_EQ(scene().Find("/A")->GetComponent<scene_test::Gadget>()->target.get(), scene().Find("/Sky/Sun"));
}

} // namespace
