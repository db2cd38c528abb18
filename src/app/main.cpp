// Zintor: parses the options and runs the engine with the game's types and random sources.
#include <cstdint>
#include <memory>

#include "app/AutoplayBot.h"
#include "app/ZintorTypes.h"
#include "library/Extensions/RandomExt.h"
#include "platform/app/Program.h"

int main(int argc, char** argv)
{
    platform::GameHooks hooks;
    hooks.registerTypes = RegisterZintorTypes;
    // The library's shared generator takes a 32-bit seed: the run's seed keeps its low 32 bits.
    hooks.seed = [](std::uint64_t seed) {
        PlenkLibrary::Extensions::RandomExt::Seed(static_cast<int>(static_cast<std::uint32_t>(seed)));
    };
    hooks.makeAutoplay = [](platform::ScriptedInput& input) { return std::make_unique<AutoplayBot>(input); };
    return platform::RunMain(argc, argv, hooks);
}
