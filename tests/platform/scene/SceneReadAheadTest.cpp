// Scene and template files read ahead on a worker (while the program opens its window): the load
// builds from what was read, each file is handed over once, and a mistake in a file read ahead is
// reported by the load exactly as if the load had read the file itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "SceneFileFixture.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneReadAhead.h"

using namespace platform;

namespace {

class SceneReadAheadTest : public SceneFileTest {
protected:
    // The message of the load's error; "(loaded)" when it loads.
    std::string LoadError(const std::string& scene) {
        try {
            LoadScene(scene, this->scene());
        } catch (const SceneLoadError& e) {
            return e.what();
        }
        return "(loaded)";
    }
};

TEST_F(SceneReadAheadTest, TheLoadBuildsFromTheFilesReadAhead) {
    Write("scenes/Main.yaml", "templates: [Box]\nobjects:\n  - name: Shelf\n    children:\n      - name: Slot\n");
    Write("templates/Box.yaml", "components:\n  - type: Receiver\n");
    Write("templates/Unused.yaml", "components: [\n"); // broken, but never asked for
    SceneReadAhead ahead("scenes/Main.yaml");
    ASSERT_TRUE(ahead.running());
    ahead.Finish();
    // Gone from the disk, or changed there: only what was read ahead builds this.
    std::filesystem::remove(assets_ / "scenes/Main.yaml");
    Write("templates/Box.yaml", "components: []\n");
    const auto roots = LoadScene("scenes/Main.yaml", scene());
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->name(), "Shelf");
    EXPECT_NE(scene().Find("/Shelf/Slot"), nullptr);
    EXPECT_EQ(LoadTemplate("Box").root.components.size(), 1u);
    // Handed over once: a second load reads the disk, where the file is gone now.
    EXPECT_NE(LoadError("scenes/Main.yaml").find("does not exist"), std::string::npos);
}

TEST_F(SceneReadAheadTest, AFileChangedAfterItWasTakenIsReadAgain) {
    Write("scenes/Main.yaml", "objects:\n  - name: First\n");
    SceneReadAhead ahead("scenes/Main.yaml");
    EXPECT_EQ(LoadError("scenes/Main.yaml"), "(loaded)");
    Write("scenes/Main.yaml", "objects:\n  - name: Second\n    bogus: 1\n");
    EXPECT_NE(LoadError("scenes/Main.yaml").find("Main.yaml:3:5"), std::string::npos) << "the file as it is now";
}

// Each broken file gives the same error, at the same place, read ahead or not.
TEST_F(SceneReadAheadTest, MistakesInFilesReadAheadAreReportedAsTheLoadWouldReportThem) {
    struct Case {
        const char* label;
        const char* scene;
        const char* brokenTemplate; // templates/Broken.yaml, or nullptr
        const char* place; // part of the message
    };
    const Case cases[] = {
        {"bad YAML in the scene", "objects: [\n", nullptr, "Main.yaml:2:1"},
        {"a second document", "objects: []\n---\nobjects: []\n", nullptr, "Main.yaml:3:1: expected one YAML document"},
        {"a value of the wrong kind", "objects:\n  - name: [1]\n", nullptr, "Main.yaml:2:11"},
        {"bad YAML in a template the scene uses", "templates: [Broken]\nobjects: []\n", "components: [\n  - type: Receiver\n",
         "Broken.yaml:2:3: bad YAML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Write("scenes/Main.yaml", c.scene);
        if (c.brokenTemplate) Write("templates/Broken.yaml", c.brokenTemplate);
        const std::string plain = LoadError("scenes/Main.yaml");
        EXPECT_NE(plain.find(c.place), std::string::npos) << plain;
        std::string ahead;
        {
            SceneReadAhead readAhead("scenes/Main.yaml");
            readAhead.Finish();
            ahead = LoadError("scenes/Main.yaml");
        }
        EXPECT_EQ(ahead, plain);
        std::filesystem::remove(assets_ / "templates/Broken.yaml");
    }
    // A scene file that is not there at all.
    const std::string plain = LoadError("scenes/Nowhere.yaml");
    SceneReadAhead readAhead("scenes/Nowhere.yaml");
    EXPECT_EQ(LoadError("scenes/Nowhere.yaml"), plain);
    EXPECT_NE(plain.find("does not exist"), std::string::npos) << plain;
}

} // namespace
