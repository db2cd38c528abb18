// Files that once asked the loader for gigabytes (a stray comma, aliases that multiply) and values
// a setter refuses stop the load quickly with the place of the mistake, within bounded memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SceneFileFixture.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {

// Feeds the scene loader oversized, deeply nested or refused input and checks that the error names
// the file and usually the place, with a phrase of its message. Each test writes its files through
// the fixture, loads them, and fails if a load that should be refused returns. The corpus cases
// also measure time and peak memory around the load, once as a scene and once as a template that a
// scene names. Other tests load input within the bounds, to show that the limits do not refuse too
// much.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    // A file that could not be opened inserts nothing here, so the result is an empty string and
    // not an error.
    s << in.rdbuf();
    return s.str();
}

// The figure is the highest resident size of the process so far, in kilobytes on Linux, and it
// never falls. A difference of two readings therefore shows only growth beyond the earlier peak.
long PeakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct HostileCase {
    const char* file; // under fuzz/corpus/scene_loader
    // 0 means that no particular line is expected; the error must still carry some line above 0.
    int line;
    const char* phrase;
};
// GoogleTest prints a parameter through this operator, so a failing case shows its file name and
// not raw bytes.
std::ostream& operator<<(std::ostream& os, const HostileCase& c) { return os << c.file; }

const HostileCase kHostile[] = {
    {"one-comma.yaml", 1, "bad YAML: unexpected ','"},
    {"alias-bomb.yaml", 0, "more than 250000 YAML nodes"},
    {"alias-bomb-small.yaml", 0, "more than 250000 YAML nodes"},
};

class HostileFiles : public SceneFileTest, public testing::WithParamInterface<HostileCase> {
protected:
    // Loads through `load` and checks the error: located, quick and without a surge of memory.
    template <class Load> void ExpectBounded(const std::string& errorFile, Load&& load) {
        // The error's file is passed separately because it need not be the file being loaded: a
        // bad template is reported under its own name, not under the scene that uses it.
        const HostileCase& c = GetParam();
        const long before = PeakKilobytes();
        const auto start = std::chrono::steady_clock::now();
        try {
            load();
            // This records the failure without leaving the function, so the time and memory checks
            // below still run.
            ADD_FAILURE() << c.file << " loaded";
        } catch (const SceneLoadError& e) {
            EXPECT_EQ(e.where().file, Full(errorFile)) << e.what();
            if (c.line > 0) {
                EXPECT_EQ(e.where().line, c.line) << e.what();
            }
            EXPECT_GT(e.where().line, 0) << e.what();
            EXPECT_GT(e.where().column, 0) << e.what();
            EXPECT_NE(e.message().find(c.phrase), std::string::npos) << e.message();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 5.0);
        // Both readings are in kilobytes, so the limit is 200 * 1024 = 204800.
        EXPECT_LT(PeakKilobytes() - before, 200 * 1024) << "the load grew the peak memory by more than 200 MB";
    }
    std::string Text() const {
        return ReadAll(std::filesystem::path(ZINTOR_SOURCE_DIR) / "fuzz/corpus/scene_loader" / GetParam().file);
    }
};

TEST_P(HostileFiles, AsASceneStopWithTheirPlace) {
    Write("scenes/hostile.yaml", Text());
    ExpectBounded("scenes/hostile.yaml", [] { LoadScene("scenes/hostile.yaml", Scene::Active()); });
}

TEST_P(HostileFiles, AsATemplateStopWithTheirPlace) {
    Write("templates/Hostile.yaml", Text());
    // The scene itself is well formed; its only way to the hostile text is the template name in
    // the Gadget's spawn field.
    Write("scenes/case.yaml", "objects:\n  - name: A\n    components:\n      - {type: Gadget, spawn: {template: Hostile}}\n");
    ExpectBounded("templates/Hostile.yaml", [] { LoadSceneFile("scenes/case.yaml"); });
}
// Every corpus file runs through both tests above, as a scene and as a template.
INSTANTIATE_TEST_SUITE_P(Corpus, HostileFiles, testing::ValuesIn(kHostile));

using BoundedInputTest = SceneFileTest;

TEST_F(BoundedInputTest, ManyObjectsWithoutAliasesStopAtTheObjectBound) {
    std::string text = "objects:\n";
    for (int i = 0; i < 20001; ++i) text += "  - {}\n";
    Write("scenes/many.yaml", text);
    try {
        LoadSceneFile("scenes/many.yaml");
        ADD_FAILURE() << "20001 objects loaded";
    } catch (const SceneLoadError& e) {
        EXPECT_EQ(e.where().line, 20002) << e.what();
        EXPECT_NE(e.message().find("more than 20000 objects"), std::string::npos) << e.message();
    }
}

TEST_F(BoundedInputTest, AFileBeyondFourMebibytesIsRefusedUnread) {
    // The excess sits in a comment, so the size alone can be the reason for refusal: 13 characters
    // before the filler, 4194304 of filler and a newline make 4194318 bytes, 14 over the limit.
    Write("scenes/big.yaml", "objects: []\n#" + std::string(4u << 20, 'x') + "\n");
    try {
        LoadSceneFile("scenes/big.yaml");
        ADD_FAILURE() << "the big file loaded";
    } catch (const SceneLoadError& e) {
        EXPECT_EQ(e.where().file, Full("scenes/big.yaml")) << e.what();
        EXPECT_NE(e.message().find("at most 4194304"), std::string::npos) << e.message();
    }
}

TEST_F(BoundedInputTest, YamlNestedBeyondTheReadersDepthNamesItsLine) {
    // The brackets are balanced, so depth is the only thing wrong with the syntax.
    Write("scenes/deep.yaml", "objects: []\nx: " + std::string(3000, '[') + std::string(3000, ']') + "\n");
    try {
        LoadSceneFile("scenes/deep.yaml");
        ADD_FAILURE() << "the deep file loaded";
    } catch (const SceneLoadError& e) {
        EXPECT_EQ(e.where().line, 2) << e.what();
        EXPECT_GT(e.where().column, 0) << e.what();
        EXPECT_NE(e.message().find("bad YAML: nested too deeply"), std::string::npos) << e.message();
    }
}

// The nesting is counted from the characters before the YAML reader builds anything: brackets
// and dashes that open levels count, brackets inside quotes, comments, plain words and block
// scalars do not.
TEST_F(BoundedInputTest, NestingIsBoundedBeforeTheYamlReaderRuns) {
    // 300 levels are well past the limit of 256, so a case that wrongly counts these brackets is
    // sure to be refused.
    const std::string deep(300, '[');
    const std::string close(300, ']');
    struct Case {
        const char* label;
        std::string text;
        int line, column; // 0: not too deep (the file may still be wrong in other ways: x is no key of a scene)
    };
    std::string dashes;
    // Each "- " opens a list inside the one before, so a single line holds 300 levels without a
    // bracket.
    for (int i = 0; i < 300; ++i) dashes += "- ";
    // Column 259 follows from the limit: "x: " fills columns 1 to 3, so the 256th bracket is in
    // column 259. With the map around x as the first level, that bracket opens level 257. The
    // dashes case gives column 0, which leaves its column unchecked.
    const Case cases[] = {
        {"lists in lists", "objects: []\nx: " + deep + close + "\n", 2, 259},
        {"maps in a list", "objects: []\nx: [" + std::string(299, '{') + std::string(299, '}') + "]\n", 2, 259},
        {"dashes on one line", "objects: []\nx:\n  " + dashes + "1\n", 3, 0},
        {"brackets in quotes", "objects: []\nx: '" + deep + "'\ny: \"" + deep + "\\\"\"\n", 0, 0},
        {"brackets in a comment", "objects: [] # " + deep + "\nx: 1\n", 0, 0},
        {"brackets in a plain word", "objects: []\nx: a" + deep + "\n", 0, 0},
        {"brackets in a block scalar", "objects: []\nx: |\n  " + deep + "\n  " + deep + "\ny: 1\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Write("scenes/n.yaml", c.text);
        if (c.line == 0) {
            // A load that succeeds is accepted too, so there is no failure after the call; what
            // matters is that any error is not about depth.
            try {
                LoadSceneFile("scenes/n.yaml");
            } catch (const SceneLoadError& e) {
                EXPECT_EQ(e.message().find("nested too deeply"), std::string::npos) << e.what();
                EXPECT_EQ(e.where().line, 2) << e.what(); // the unknown key x, found by the reader
            }
            continue;
        }
        try {
            LoadSceneFile("scenes/n.yaml");
            ADD_FAILURE() << "the deep file loaded";
        } catch (const SceneLoadError& e) {
            EXPECT_EQ(e.where().line, c.line) << e.what();
            if (c.column > 0) EXPECT_EQ(e.where().column, c.column) << e.what();
            EXPECT_NE(e.message().find("bad YAML: nested too deeply (more than 256 levels)"), std::string::npos) << e.message();
        }
    }
}

TEST_F(BoundedInputTest, AliasesWithinTheBoundStillLoad) {
    Write("scenes/shared.yaml", "objects:\n  - &a {name: A, children: [{name: B}]}\n  - *a\n  - *a\n");
    const SceneFile f = LoadSceneFile("scenes/shared.yaml");
    // ASSERT and not EXPECT, as the next line indexes the third object and must not run on a
    // shorter list.
    ASSERT_EQ(f.objects.size(), 3u);
    // The third object is an alias, so finding B under it shows that an alias brings the children
    // along and not just the name.
    EXPECT_EQ(f.objects[2].children.at(0).name, "B");
}

// A setter that refuses a value stops the build with the value's place, and nothing of the scene stays.
TEST_F(BoundedInputTest, AValueASetterRefusesNamesItsPlace) {
    Write("templates/T.yaml", "name: T\n");
    Write("scenes/refused.yaml",
          "objects:\n  - name: A\n    components:\n      - type: Spawner\n        item: {template: T}\n        home: /A\n"
          "        level: -1\n");
    Scene& scene = Scene::Active();
    // The active scene may already hold roots, so the count is compared with this one and not with
    // zero.
    const std::size_t before = scene.Roots().size();
    try {
        LoadScene("scenes/refused.yaml", scene);
        ADD_FAILURE() << "the refused value loaded";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.where().file, Full("scenes/refused.yaml")) << e.what();
        // "level: -1" is the seventh line of the text. Eight spaces and "level: " fill columns 1
        // to 15, so the value starts in column 16: the place is that of the value, not of its key.
        EXPECT_EQ(e.where().line, 7) << e.what();
        EXPECT_EQ(e.where().column, 16) << e.what();
        EXPECT_NE(e.message().find("a level must be at least 0"), std::string::npos) << e.message();
    }
    // Destroyed objects are released first, so that the count sees only what the failed build
    // really left behind.
    scene.ReleaseDestroyed();
    EXPECT_EQ(scene.Roots().size(), before);
}

} // namespace

// A bounded count may be exactly its bound: the file loads with it, and one more is refused.
TEST_F(BoundedInputTest, ACountAtItsBoundLoadsAndOneMoreDoesNot) {
    Write("templates/T.yaml", "components: [{type: Receiver}]\n");
    // 64 is the bound itself, 0 the lower end and 65 the first count refused.
    for (const int count : {64, 0, 65}) {
        SCOPED_TRACE(count);
        Write("scenes/bound.yaml",
              "objects:\n  - name: A\n    components:\n      - {type: Spawner, poolSize: " + std::to_string(count) +
                  ", item: {template: T}, home: /A}\n");
        if (count > 64) {
            EXPECT_THROW(LoadScene("scenes/bound.yaml", scene()), SceneLoadError);
            // The refused load returned no roots, so there is nothing to check or destroy in this
            // round.
            continue;
        }
        const std::vector<SceneObject*> roots = LoadScene("scenes/bound.yaml", scene());
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0]->GetComponent<scene_test::Spawner>()->poolSize, count);
        // Every round loads a root named A, so this one is destroyed and a frame stepped before
        // the next load.
        scene().Destroy(*roots[0]);
        StepFrames(1);
    }
}
