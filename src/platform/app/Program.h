#pragma once
// The program: options, the engine with its subsystems, the scene, the loop. The game plugs in
// through GameHooks, so the engine layer never includes game code.
//
// What a back end provides: the program picks each facility's back end from the options (window or
// offscreen or headless, SDL or scripted input, openal or loopback or none); a build for another
// platform adds its back ends to those facilities, not here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/Options.h"
#include "platform/loop/Subsystem.h"

namespace platform {

class ScriptedInput;

struct GameHooks {
    // Describes every game type to the registry (after the engine's own).
    std::function<void()> registerTypes;
    // Seeds the game's own random sources with the run's seed.
    std::function<void(std::uint64_t seed)> seed;
    // The --autoplay bot: it reads the game and acts only through the scripted input.
    std::function<std::unique_ptr<Subsystem>(ScriptedInput& input)> makeAutoplay;
    // The scene played when --scene is not given, relative to assets/.
    std::string defaultScene = "scenes/main.yaml";
};

int RunMain(int argc, char** argv, const GameHooks& hooks = {});

} // namespace platform
