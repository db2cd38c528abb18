// The real program against what happens to saved data and command lines outside the game: killed
// at any instant, started on a damaged save, started twice on one folder, started where nothing
// can be written, and given options that make no sense. No progress is lost that the disk still
// held, and no failure ends with exit status 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/GameSession.h"
#include "e2e/ProgramProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Log(const fs::path& log) { return e2e::ReadLog(log); }

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

long SavedInt(const fs::path& dataDir, const std::string& key, long missing = -1) {
    for (const auto& [k, kind, value] : e2e::ReadSavedEntries(dataDir))
        if (k == key) return std::stol(value);
    return missing;
}

// PRAGMA integrity_check of the folder's save, read-only.
std::string Check(const fs::path& dataDir) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2((dataDir / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return verdict;
}

bool AnySetAside(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

std::vector<std::string> Play(const fs::path& dataDir, const std::string& frames, const std::string& seed = "1") {
    return {"--headless", "--autoplay", "--frames", frames, "--seed", seed, "--data-dir", dataDir.string(), "--audio", "none"};
}

class SavedDataRobustness : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::SceneExists()) GTEST_SKIP() << "assets/scenes/main.yaml is not there yet";
    }
    TempDir dir;
    fs::path log = dir / "run.log";
    fs::path data = dir / "data";
};

// Killed mid-play again and again: every save is whole, progress never goes back, and no start
// finds a damaged file. ZINTOR_KILL_LOOP_KILLS sets how many kills (a few in the suite).
TEST_F(SavedDataRobustness, KilledAtAnyInstantTheGameKeepsItsProgress) {
    int kills = 5;
    if (const char* n = std::getenv("ZINTOR_KILL_LOOP_KILLS"); n && std::atoi(n) > 0) kills = std::atoi(n);
    std::mt19937 rng(11);
    long games = 0;
    int survived = 0;
    for (int i = 0; i < kills; ++i) {
        {
            e2e::ProgramProcess p(Play(data, "100000000", std::to_string(i + 1)), log, {"SDL_AUDIODRIVER=dummy"});
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(60, 700)(rng)));
            kill(p.pid(), SIGKILL);
            EXPECT_EQ(p.Wait(10s), -1);
        }
        if (!fs::exists(data / "prefs.sqlite3")) continue; // killed before the first save
        ASSERT_EQ(Check(data), "ok") << "after kill " << i;
        const long now = SavedInt(data, "GamesPlayed", 0);
        ASSERT_GE(now, games) << "GamesPlayed went back after kill " << i;
        games = now;
        ASSERT_FALSE(AnySetAside(data)) << "a start found a damaged save after kill " << i;
        ++survived;
    }
    std::printf("kills survived: %d of %d; games played %ld\n", survived, kills, games);
    EXPECT_EQ(e2e::RunProgram(Play(data, "600"), log), 0);
    EXPECT_EQ(Count(Log(log), "damaged"), 0u) << Log(log);
    EXPECT_GE(SavedInt(data, "GamesPlayed", 0), games);
    EXPECT_FALSE(AnySetAside(data));
}

// The saves that once broke the game: set aside, every entry carried over, play goes on and saves.
TEST_F(SavedDataRobustness, ADamagedSaveIsRepairedWithEveryEntryItStillHeld) {
    const fs::path corpus = fs::path(ZINTOR_SOURCE_DIR) / "tests/platform/store/corpus";
    for (const auto& e : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(e.path().filename().string());
        TempDir folder;
        fs::copy_file(e.path(), folder / "prefs.sqlite3");
        ASSERT_EQ(e2e::RunProgram(Play(folder.path(), "36000"), log), 0) << Log(log);
        const std::string first = Log(log);
        EXPECT_EQ(Count(first, "moved aside"), 1u) << first;
        EXPECT_EQ(Count(first, "13 entries were recovered"), 1u) << first;
        EXPECT_EQ(Count(first, "could not save"), 0u) << first;
        EXPECT_EQ(Check(folder.path()), "ok");
        EXPECT_EQ(SavedInt(folder.path(), "BestScore"), 4242);
        EXPECT_EQ(SavedInt(folder.path(), "ConsecutiveNearMisses"), 33);
        const long games = SavedInt(folder.path(), "GamesPlayed");
        EXPECT_GT(games, 77);
        // The next start finds a healthy save and keeps counting.
        ASSERT_EQ(e2e::RunProgram(Play(folder.path(), "36000", "2"), log), 0);
        EXPECT_EQ(Count(Log(log), "damaged"), 0u) << Log(log);
        EXPECT_GT(SavedInt(folder.path(), "GamesPlayed"), games);
    }
}

// A second copy on the same folder plays, says once that it does not save, and the first copy's
// progress is left as the first copy made it.
TEST_F(SavedDataRobustness, ASecondCopyPlaysWithoutSaving) {
    {
        platform::PreferenceStore seed(data);
        seed.SetInt("GamesPlayed", 100);
    }
    // The first copy stands on the menu (no bot), so it counts no games, for some seconds.
    e2e::ProgramProcess first({"--headless", "--frames", "1500000", "--data-dir", data.string(), "--audio", "none"},
                              dir / "first.log", {"SDL_AUDIODRIVER=dummy"});
    for (int i = 0; i < 500 && !fs::exists(data / "prefs.sqlite3-shm"); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(data / "prefs.sqlite3-shm")) << "the first copy did not open its save";

    ASSERT_EQ(e2e::RunProgram(Play(data, "36000"), log), 0) << Log(log);
    const std::string second = Log(log);
    EXPECT_EQ(Count(second, "another copy of the game is using the data folder"), 1u) << second;
    EXPECT_EQ(Count(second, "[error]"), 0u) << second;

    EXPECT_EQ(first.Wait(120s), 0);
    EXPECT_EQ(SavedInt(data, "GamesPlayed"), 100);
    EXPECT_EQ(Count(Log(dir / "first.log"), "another copy"), 0u);
    // With the first copy gone, a copy saves again.
    ASSERT_EQ(e2e::RunProgram(Play(data, "36000"), log), 0);
    EXPECT_GT(SavedInt(data, "GamesPlayed"), 100);
}

// Saved data that cannot be written: the game plays, says so once, and exits 0 after a normal run.
TEST_F(SavedDataRobustness, SavedDataThatCannotBeWrittenLeavesTheGamePlayable) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& data);
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"a directory where the file should be", [](const fs::path& d) { fs::create_directories(d / "prefs.sqlite3"); }, false},
        {"a link to nothing",
         [](const fs::path& d) {
             fs::create_directories(d);
             fs::create_symlink(d / "gone" / "prefs.sqlite3", d / "prefs.sqlite3");
         },
         false},
        {"a link to itself",
         [](const fs::path& d) {
             fs::create_directories(d);
             fs::create_symlink(d / "prefs.sqlite3", d / "prefs.sqlite3");
         },
         false},
        {"a file where the data folder should be", [](const fs::path& d) { std::ofstream(d) << "x"; }, false},
        {"a read-only data folder",
         [](const fs::path& d) {
             fs::create_directories(d);
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
         },
         true},
        {"a file nobody may read or write",
         [](const fs::path& d) {
             {
                 platform::PreferenceStore s(d);
                 s.SetInt("BestScore", 3);
             }
             fs::permissions(d / "prefs.sqlite3", fs::perms::none);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && geteuid() == 0) {
            std::printf("skipped \"%s\": permission bits do not stop root\n", c.name);
            continue;
        }
        TempDir folder;
        const fs::path d = folder / "data";
        c.make(d);
        EXPECT_EQ(e2e::RunProgram(Play(d, "3000"), log), 0) << Log(log);
        const std::string out = Log(log);
        EXPECT_EQ(Count(out, "progress will not be saved this time"), 1u) << out;
        EXPECT_EQ(Count(out, "cannot open the saved data"), 0u) << out;
        std::error_code ec;
        fs::permissions(d, fs::perms::owner_all, ec);
    }
}

// Options that make no sense are refused before the run; outputs that cannot be written fail it.
TEST_F(SavedDataRobustness, NonsenseOptionsAndUnwritableOutputsFail) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::string tmp = dir.path().string();
    const Case cases[] = {
        {{"--dt", "nan"}, "finite"},
        {{"--dt", "inf"}, "finite"},
        {{"--dt", "-0.01"}, "--dt"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--size", "99999x99999"}, "out of range"},
        {{"--size", "8193x800"}, "out of range"},
        {{"--screenshot", tmp}, "is a directory"},
        {{"--screenshot", tmp + "/missing/shot.png"}, "does not exist"},
        {{"--audio-out", tmp}, "is a directory"},
        {{"--frames", "60", "--screenshot", "/dev/full"}, "cannot be written"},
        {{"--frames", "60", "--audio-out", "/dev/full"}, "recording"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--headless", "--data-dir", data.string(), "--audio", "none"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.back());
        const int code = e2e::RunProgram(args, log, 60s);
        EXPECT_GT(code, 0) << Log(log);
        EXPECT_NE(Log(log).find(c.says), std::string::npos) << Log(log);
    }
    // The largest size is allowed.
    EXPECT_EQ(e2e::RunProgram({"--headless", "--frames", "2", "--size", "8192x8192", "--data-dir", data.string(), "--audio",
                               "none", "--screenshot", tmp + "/big.png"},
                              log, 120s),
              0)
        << Log(log);
}

// A seed is a whole number that 64 bits hold; anything else is refused before the run like the
// other options (exit status 105, the option named), and the two ends of the range play.
TEST_F(SavedDataRobustness, SeedsOutsideSixtyFourBitsAreRefused) {
    struct Case {
        const char* seed;
        int code;
    };
    const Case cases[] = {
        {"-1", 105}, {"18446744073709551616", 105},    {"1e23", 105}, {"abc", 105}, {"1.5", 105},
        {"+7", 105}, {"99999999999999999999999", 105}, {"0x10", 105}, {"0", 0},     {"18446744073709551615", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const int code = e2e::RunProgram(
            {"--headless", "--frames", "2", "--data-dir", data.string(), "--audio", "none", "--seed", c.seed}, log, 60s);
        EXPECT_EQ(code, c.code) << Log(log);
        if (c.code != 0) {
            EXPECT_NE(Log(log).find("--seed"), std::string::npos) << Log(log);
            EXPECT_NE(Log(log).find(c.seed), std::string::npos) << "the value is quoted: " << Log(log);
        }
    }
}

// With no sound device (OpenAL made to play through an ALSA that knows of none), the game says
// so in one line of its own: what the sound libraries would print goes to its log, unseen at the
// usual level, unless OpenAL's own log is asked for.
TEST_F(SavedDataRobustness, WithNoSoundDeviceTheGameSaysSoInOneLine) {
    const fs::path alsaConfig = dir / "empty-alsa.conf";
    std::ofstream(alsaConfig).flush();
    const std::vector<std::string> args{"--headless", "--frames", "30", "--data-dir", data.string(), "--audio", "openal"};
    const std::vector<std::string> noDevice{"ALSOFT_DRIVERS=alsa", "ALSA_CONFIG_PATH=" + alsaConfig.string()};
    {
        e2e::ProgramProcess p(args, log, noDevice);
        EXPECT_EQ(p.Wait(60s), 0) << Log(log);
        const std::string out = Log(log);
        EXPECT_EQ(Count(out, "\n"), 1u) << out;
        EXPECT_EQ(Count(out, "cannot open the openal sound device"), 1u) << out;
        EXPECT_EQ(Count(out, "no sound device can be opened"), 1u) << "says what is missing: " << out;
        EXPECT_EQ(Count(out, "ALSA: "), 1u) << "with ALSA's reason: " << out;
        for (const char* stray : {"ALSA lib", "AL lib", "Out of Memory"}) EXPECT_EQ(Count(out, stray), 0u) << stray;
    }
    {
        std::vector<std::string> asked = noDevice;
        asked.push_back("ALSOFT_LOGLEVEL=1");
        e2e::ProgramProcess p(args, log, asked);
        EXPECT_EQ(p.Wait(60s), 0) << Log(log);
        EXPECT_GE(Count(Log(log), "AL lib"), 1u) << "OpenAL's own log when it is asked for: " << Log(log);
    }
}

// With no display at all: a run with a frame limit goes on without a window and says so once; a
// run that only its window could end stops at once.
TEST_F(SavedDataRobustness, WithNoDisplayTheGameSaysSoAndFallsBack) {
    const std::vector<std::string> noDisplay{"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy"};
    {
        e2e::ProgramProcess p(
            {"--frames", "120", "--data-dir", data.string(), "--audio", "none", "--screenshot", (dir / "shot.png").string()}, log,
            noDisplay);
        EXPECT_EQ(p.Wait(60s), 0) << Log(log);
        EXPECT_EQ(Count(Log(log), "No window can be opened"), 1u) << Log(log);
        EXPECT_TRUE(fs::exists(dir / "shot.png"));
    }
    {
        e2e::ProgramProcess p({"--data-dir", data.string(), "--audio", "none"}, log, noDisplay);
        EXPECT_EQ(p.Wait(60s), 1) << Log(log);
        EXPECT_EQ(Count(Log(log), "no window can be opened"), 1u) << Log(log);
    }
}

} // namespace
