#pragma once
// The program's command line.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct Options {
    // Bounds of the values the command line accepts.
    static constexpr long kMaxFrames = 1'000'000'000; // about 193 days at 60 frames a second
    static constexpr int kMinSide = 10, kMaxSide = 8192; // --size, per side

    bool headless = false;
    long frames = -1; // run this many frames, then exit (-1: until quit)
    double dt = 1.0 / 60.0; // virtual frame time for headless runs
    std::uint64_t seed = 0; // 0: from the clock
    bool seedGiven = false;
    std::string dataDir; // saved progress
    std::string scene; // scene file
    std::string screenshot; // PNG of the last frame
    bool autoplay = false;
    std::string audio = "openal"; // openal | loopback | none
    std::string audioOut; // WAV recording (loopback)
    std::string recordDraws; // every frame's draw list
    int width = 0, height = 0; // --size WxH
    bool fullscreen = false;
};

// Parses argv; returns an exit code when the program should stop at once (--help, --version, errors).
// Values out of range, non-finite numbers and output files that cannot be made (a directory, a
// folder that does not exist or cannot be written) are refused with a message naming the option.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

} // namespace platform
