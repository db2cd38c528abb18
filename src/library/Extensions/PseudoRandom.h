#pragma once
// A seedable pseudo-random generator (xoshiro256**, its state spread from the seed with
// SplitMix64). Equal seeds give equal sequences on every host.
#include <cstdint>

namespace PlenkLibrary::Extensions {

class PseudoRandom {
public:
    explicit PseudoRandom(int seed) { Reseed(seed); }

    // Starts the sequence of seed over, as a new generator with that seed would.
    void Reseed(int seed);

    // An integer uniformly from [minInclusive, maxExclusive); the bound itself when both are equal.
    // minInclusive > maxExclusive raises std::invalid_argument.
    int Next(int minInclusive, int maxExclusive);
    // A double uniformly from [0, 1).
    double NextDouble();

private:
    std::uint64_t NextBits();
    std::uint64_t state[4] = {0, 0, 0, 0};
};

} // namespace PlenkLibrary::Extensions
