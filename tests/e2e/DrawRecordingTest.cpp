// --record-draws: the draws of a seeded run, replayed by the bare SDL program in bench/floor, give
// the game's own picture to the pixel; the recording holds every frame; a damaged recording is
// refused with where it breaks.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "e2e/GameSession.h"
#include "e2e/ProgramProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs the floor program with `args`; its exit code, its output in `out`.
int Floor(const std::string& args, const fs::path& log, std::string* out = nullptr) {
    const std::string cmd = std::string(ZINTOR_FLOOR_BINARY) + " " + args + " >" + log.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    if (out) *out = e2e::ReadLog(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, double> Stats(const std::string& text) {
    std::map<std::string, double> out;
    std::istringstream in(text);
    std::string key;
    double value = 0;
    while (in >> key >> value) out[key] = value;
    return out;
}

// The two PNGs' pixels, compared as ARGB; the first difference, or "" when they are the same.
std::string Differ(const fs::path& a, const fs::path& b) {
    SDL_Surface* x = IMG_Load(a.c_str());
    SDL_Surface* y = IMG_Load(b.c_str());
    std::string why;
    SDL_Surface* xa = x ? SDL_ConvertSurfaceFormat(x, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_Surface* ya = y ? SDL_ConvertSurfaceFormat(y, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (!xa || !ya) why = "a picture cannot be read";
    else if (xa->w != ya->w || xa->h != ya->h) why = "the sizes differ";
    else
        for (int row = 0; row < xa->h && why.empty(); ++row) {
            const auto* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(xa->pixels) + row * xa->pitch);
            const auto* q = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(ya->pixels) + row * ya->pitch);
            for (int col = 0; col < xa->w; ++col)
                if (p[col] != q[col]) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "(%d, %d): %08x against %08x", col, row, p[col], q[col]);
                    why = buf;
                    break;
                }
        }
    for (SDL_Surface* s : {x, y, xa, ya}) SDL_FreeSurface(s);
    return why;
}

class DrawRecording : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
    }
    TempDir dir;
    fs::path log = dir / "log.txt";

    // A seeded headless bot run of `frames` frames at 450x800 that records its draws and its last frame.
    void Record(int frames, const fs::path& recording, const fs::path& shot) {
        ASSERT_EQ(e2e::RunProgram({"--headless", "--autoplay", "--seed", "1", "--frames", std::to_string(frames), "--size",
                                   "450x800", "--data-dir", (dir / "data").string(), "--audio", "none", "--record-draws",
                                   recording.string(), "--screenshot", shot.string()},
                                  log),
                  0)
            << e2e::ReadLog(log);
    }
};

// The menu's first frames, the run's first second and a run well under way (cuts, chips, popups):
// each replays to the game's own last frame, and every frame is in the file.
TEST_F(DrawRecording, TheReplayDrawsTheGamesPictureToThePixel) {
    for (int frames : {1, 90, 1500}) {
        SCOPED_TRACE(frames);
        const fs::path rec = dir / "run.zdrw", shot = dir / "game.png", replay = dir / "replay.png";
        Record(frames, rec, shot);
        std::string out;
        ASSERT_EQ(Floor("replay " + rec.string() + " --offscreen " + replay.string(), log, &out), 0) << out;
        EXPECT_EQ(Differ(shot, replay), "");
        ASSERT_EQ(Floor("stats " + rec.string(), log, &out), 0) << out;
        const auto stats = Stats(out);
        EXPECT_EQ(stats.at("frames"), frames) << out;
        EXPECT_EQ(stats.at("screen-pixels"), 450.0 * 800.0) << out;
        // The sky covers the frame: at least a screen is filled each frame, and something is drawn on it.
        EXPECT_GE(stats.at("filled-mean"), 450.0 * 800.0) << out;
        EXPECT_GT(stats.at("triangles-mean"), 2.0) << out;
        EXPECT_GE(stats.at("calls-mean"), 1.0) << out;
    }
}

// A recording cut short, or not one at all, is refused with where it breaks; nothing is replayed.
TEST_F(DrawRecording, ADamagedRecordingIsRefused) {
    const fs::path rec = dir / "run.zdrw";
    Record(30, rec, dir / "game.png");
    std::string bytes = e2e::ReadLog(rec);
    ASSERT_GT(bytes.size(), 64u);
    struct Case {
        const char* name;
        std::string content;
        const char* says;
    };
    std::string badTag = bytes;
    badTag[16] = 'X'; // the first record's tag
    const Case cases[] = {
        {"cut in the middle", bytes.substr(0, bytes.size() / 2), "damaged at byte"},
        {"an unknown record", badTag, "damaged at byte 16"},
        {"another kind of file", "\x89PNG\r\n\x1a\n" + bytes.substr(8), "not a draw recording"},
        {"empty", "", "not a draw recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = dir / "bad.zdrw";
        std::ofstream(bad, std::ios::binary) << c.content;
        for (const char* mode : {"stats ", "replay "}) {
            std::string out;
            EXPECT_EQ(Floor(mode + bad.string() + (std::string(mode) == "replay " ? " --offscreen " + (dir / "x.png").string() : ""),
                            log, &out),
                      1);
            EXPECT_NE(out.find(c.says), std::string::npos) << out;
        }
        EXPECT_FALSE(fs::exists(dir / "x.png"));
    }
}

// A recording file that cannot be made is refused before the run, like the other output files.
TEST_F(DrawRecording, AnUnwritableRecordingIsRefusedBeforeTheRun) {
    struct Case {
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {dir.path().string(), "is a directory"},
        {(dir / "missing" / "run.zdrw").string(), "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(e2e::RunProgram({"--headless", "--frames", "60", "--data-dir", (dir / "data").string(), "--audio", "none",
                                   "--record-draws", c.file},
                                  log),
                  105);
        EXPECT_NE(e2e::ReadLog(log).find(c.says), std::string::npos) << e2e::ReadLog(log);
        EXPECT_FALSE(fs::exists(dir / "data")) << "the run did not start";
    }
    // One that fails while it is written fails the run.
    EXPECT_EQ(e2e::RunProgram({"--headless", "--frames", "60", "--data-dir", (dir / "data").string(), "--audio", "none",
                               "--record-draws", "/dev/full"},
                              log),
              1);
    EXPECT_NE(e2e::ReadLog(log).find("could not be written in full"), std::string::npos) << e2e::ReadLog(log);
}

} // namespace
