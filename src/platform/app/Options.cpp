/*
 * Turns the command line into an Options with CLI11, checking each value while it is parsed so
 * that a bad one stops the program before any work starts. Frames, seed and size are first caught
 * as text, checked there, and turned into numbers only after the whole parse has succeeded. An
 * empty text then means the option was not given, and the default in Options stands.
 */
#include "platform/app/Options.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#ifndef ZINTOR_VERSION
// Used only when the build does not define the version itself.
#define ZINTOR_VERSION "0.1.0"
#endif

namespace platform {

namespace {

// An output file the run will write at its end: refused now rather than after the run.
std::string CheckOutputFile(const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path p(file);
    // With an error code the filesystem queries return false on failure instead of throwing out of
    // the check.
    std::error_code ec;
    if (fs::is_directory(p, ec)) return "'" + file + "' is a directory";
    // A bare name such as "shot.png" has no parent path, so the current folder is tested in its
    // place.
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) return "the folder '" + folder.string() + "' does not exist";
    if (access(folder.c_str(), W_OK) != 0) return "the folder '" + folder.string() + "' cannot be written";
    // To CLI11 an empty string means the value is accepted; other text is the error message.
    return {};
}

} // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App app{"Zintor: a one-tap arcade game. Tap to swing the saw, cut the wood, dodge the steel."};
    app.set_version_flag("--version", std::string("zintor ") + ZINTOR_VERSION);
    app.add_flag("--headless", o.headless, "Run without a window (virtual clock, no sleeping)");
    std::string frames;
    app.add_option("--frames", frames, "Run this many frames, then exit (0 to " + std::to_string(Options::kMaxFrames) + ")")
        ->type_name("N")
        ->check([](const std::string& s) {
            long v = 0;
            const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
            // The end test refuses trailing text: "12x" parses as 12 but stops at the x. Numbers
            // too large for a long come back as an error.
            if (err != std::errc() || end != s.data() + s.size() || v < 0 || v > Options::kMaxFrames)
                return "expected a whole number of frames from 0 to " + std::to_string(Options::kMaxFrames) + ", not '" + s + "'";
            return std::string();
        });
    app.add_option("--dt", o.dt, "Virtual frame time in seconds for headless runs")
        ->check([](const std::string& s) {
            // NaN passes every comparison of a range check: test for a finite number first.
            char* end = nullptr;
            const double v = std::strtod(s.c_str(), &end);
            // An empty text needs its own test, since strtod then stops at the terminator just as
            // it does after a complete number.
            if (s.empty() || *end != '\0' || !std::isfinite(v))
                return std::string("expected a finite number of seconds, not '") + s + "'";
            return std::string();
        })
        ->check(CLI::Range(0.0001, 1.0 / 3.0));
    std::string seed;
    app.add_option("--seed", seed, "Seed every random source (0 to 18446744073709551615)")
        ->type_name("N")
        ->check([](const std::string& s) {
            // Digits and nothing else (from_chars takes no sign, space or prefix for an unsigned
            // number), no more than 64 bits hold.
            std::uint64_t v = 0;
            const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (s.empty() || err != std::errc() || end != s.data() + s.size())
                return "expected a whole number from 0 to 18446744073709551615, not '" + s + "'";
            return std::string();
        });
    app.add_option("--data-dir", o.dataDir, "Folder of the saved progress");
    app.add_option("--scene", o.scene, "Scene file to play (default: the game's main scene)");
    app.add_option("--screenshot", o.screenshot, "Write the last frame as a PNG file")->check(CheckOutputFile, "FILE");
    app.add_flag("--autoplay", o.autoplay, "Let a bot play through the scripted input");
    app.add_option("--audio", o.audio, "Audio back end")->check(CLI::IsMember({"openal", "loopback", "none"}));
    app.add_option("--audio-out", o.audioOut, "Record the run's sound into a WAV file (uses the loopback back end)")
        ->check(CheckOutputFile, "FILE");
    app.add_option(
           "--record-draws", o.recordDraws,
           "Write every frame's draws (pictures, corners, colours, blend modes) into FILE; a headless run draws offscreen for it")
        ->check(CheckOutputFile, "FILE");
    std::string size;
    app.add_option("--size", size,
                   "Window or offscreen size in pixels, WxH, " + std::to_string(Options::kMinSide) + " to " +
                       std::to_string(Options::kMaxSide) + " per side")
        ->type_name("WxH")
        ->check([](const std::string& s) {
            int w = 0, h = 0;
            // Two to five digits per side without a leading zero, so sscanf cannot overflow an
            // int. "99999x800" has the right shape and is refused by the range test below.
            const bool shape = std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}")) &&
                std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2;
            if (!shape) return std::string("expected WxH, e.g. 450x800");
            if (w < Options::kMinSide || h < Options::kMinSide || w > Options::kMaxSide || h > Options::kMaxSide)
                return "the size " + s + " is out of range (" + std::to_string(Options::kMinSide) + " to " +
                    std::to_string(Options::kMaxSide) + " pixels per side)";
            return std::string();
        });
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
    try {
        // CLI11 also throws for --help and --version; exit prints the fitting text and gives the
        // code to return.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    // Keeps "--seed 0" apart from no seed at all, which the number alone could not show.
    o.seedGiven = !seed.empty();
    // The results of these conversions go unchecked because the same texts already passed the
    // checks above.
    if (o.seedGiven) std::from_chars(seed.data(), seed.data() + seed.size(), o.seed);
    if (!frames.empty()) std::from_chars(frames.data(), frames.data() + frames.size(), o.frames);
    if (!size.empty()) std::sscanf(size.c_str(), "%dx%d", &o.width, &o.height);
    // A recording needs the loopback back end, so this overrides whatever --audio asked for, even
    // "none".
    if (!o.audioOut.empty()) o.audio = "loopback";
    return std::nullopt;
}

} // namespace platform
