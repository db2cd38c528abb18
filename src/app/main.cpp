// Zintor: parses the options and runs the engine with the game's types and random sources.
#include <cstdint>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/AutoplayBot.h"
#include "app/ZintorTypes.h"
#include "library/Extensions/RandomExt.h"
#include "platform/app/Program.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Decoded pictures and sounds are large blocks that live briefly: each gets pages of its own,
    // given back to the system when it is freed, instead of the allocator raising its threshold
    // after the first one and keeping the next ones' pages in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    platform::GameHooks hooks;
    hooks.registerTypes = RegisterZintorTypes;
    // The library's shared generator takes a 32-bit seed: the run's seed keeps its low 32 bits.
    hooks.seed = [](std::uint64_t seed) {
        PlenkLibrary::Extensions::RandomExt::Seed(static_cast<int>(static_cast<std::uint32_t>(seed)));
    };
    hooks.makeAutoplay = [](platform::ScriptedInput& input) { return std::make_unique<AutoplayBot>(input); };
    return platform::RunMain(argc, argv, hooks);
}
