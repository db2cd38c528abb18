// The program refuses to start on a broken scene file: it names the file, line and column of the
// mistake and exits 2, whichever part of the engine or game the mistake is for.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ProgramProcess.h"
#include "support/TempDir.h"

namespace {

struct BadScene {
    const char* label;
    std::string text;
    const char* place; // ":line:column: " after the file name
    const char* phrase; // in the message
};
// GoogleTest prints a failing parameter through this; without it the struct would be dumped as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const BadScene& c) { return os << c.label; }

const BadScene kBadScenes[] = {
    {"a font size a text label refuses",
     "objects:\n  - name: Title\n    components:\n      - type: TextLabel\n        fontSize: -1\n",
     ":5:19: ", "a font size must be a number of at least 0"},
    {"a radius a collider refuses",
     "objects:\n  - name: Ball\n    components:\n      - type: CircleCollider2D\n        radius: -1\n", ":5:17: ", "radius"},
    {"a spawner without its template",
     "objects:\n  - name: Spawner\n    components:\n      - {type: StickSpawner, templateObject: ~}\n",
     ":4:30: ", "the field 'templateObject' of StickSpawner is required"},
    {"a burst beyond its count", "objects:\n  - name: Burst\n    components:\n      - {type: ParticleBurst, count: 100000000}\n",
     ":4:38: ", "count is at most 1000, found 100000000"},
    {"a stray comma", ",", ":1:1: ", "bad YAML: unexpected ','"},
    {"a second document", "objects: []\n---\nobjects: []\n", ":3:1: ", "expected one YAML document, found a second one here"},
    {"a popup manager told to preload a negative count",
     "objects:\n  - name: Popups\n    components:\n      - {type: WaftText2D, expectedCount: -1, templateObject: {template: "
     "TextPopup}}\n",
     ":4:43: ", "expectedCount is at least 0, found -1"},
};

class BadScenes : public testing::TestWithParam<BadScene> {};

TEST_P(BadScenes, StopTheProgramWithTheirPlace) {
    const BadScene& c = GetParam();
    TempDir dir;
    const std::filesystem::path scene = dir / "bad.yaml";
    // The temporary stream is flushed and closed at the end of this statement, so the whole scene
    // is on disk before the program starts.
    std::ofstream(scene, std::ios::binary) << c.text;
    const int code = e2e::RunProgram(
        {"--headless", "--frames", "2", "--audio", "none", "--data-dir", dir.path().string(), "--scene", scene.string()},
        dir / "log.txt");
    const std::string log = e2e::ReadLog(dir / "log.txt");
    EXPECT_EQ(code, 2) << log;
    // The path and place are searched as one string, so the position must directly follow the file
    // name as it was passed to --scene. The phrase is looked up separately and may stand elsewhere
    // in the log.
    EXPECT_NE(log.find(scene.string() + c.place), std::string::npos) << log;
    EXPECT_NE(log.find(c.phrase), std::string::npos) << log;
}
// Makes one test for each row, numbered by its position from 0, so inserting a row renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Files, BadScenes, testing::ValuesIn(kBadScenes));

} // namespace
