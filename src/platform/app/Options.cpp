#include "platform/app/Options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <regex>

#ifndef ZINTOR_VERSION
#define ZINTOR_VERSION "0.1.0"
#endif

namespace platform {

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App app{"Zintor: a one-tap arcade game. Tap to swing the saw, cut the wood, dodge the steel."};
    app.set_version_flag("--version", std::string("zintor ") + ZINTOR_VERSION);
    app.add_flag("--headless", o.headless, "Run without a window (virtual clock, no sleeping)");
    app.add_option("--frames", o.frames, "Run this many frames, then exit")->check(CLI::NonNegativeNumber);
    app.add_option("--dt", o.dt, "Virtual frame time in seconds for headless runs")->check(CLI::Range(0.0001, 1.0 / 3.0));
    auto* seed = app.add_option("--seed", o.seed, "Seed every random source");
    app.add_option("--data-dir", o.dataDir, "Folder of the saved progress");
    app.add_option("--scene", o.scene, "Scene file to play (default: the game's main scene)");
    app.add_option("--screenshot", o.screenshot, "Write the last frame as a PNG file");
    app.add_flag("--autoplay", o.autoplay, "Let a bot play through the scripted input");
    app.add_option("--audio", o.audio, "Audio back end")->check(CLI::IsMember({"openal", "loopback", "none"}));
    app.add_option("--audio-out", o.audioOut, "Record the run's sound into a WAV file (uses the loopback back end)");
    std::string size;
    app.add_option("--size", size, "Window or offscreen size in pixels, WxH")
        ->check([](const std::string& s) {
            return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}")) ? std::string() : std::string("expected WxH, e.g. 450x800");
        });
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    o.seedGiven = seed->count() > 0;
    if (!size.empty()) std::sscanf(size.c_str(), "%dx%d", &o.width, &o.height);
    if (!o.audioOut.empty()) o.audio = "loopback";
    return std::nullopt;
}

} // namespace platform
