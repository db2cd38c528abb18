/*
 * Turns 256 bits of state into repeatable integers and doubles. Reseed fills the four state words,
 * NextBits derives one 64-bit output from them and steps them on, and Next and NextDouble shape
 * that output into a range. Results therefore depend on the seed and on how many outputs were
 * taken since.
 */
#include "library/Extensions/PseudoRandom.h"

#include <stdexcept>
#include <string>

namespace PlenkLibrary::Extensions {

namespace {
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must lie in 1 to 63, because a shift by 64 is undefined.
inline std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

__extension__ typedef unsigned __int128 UInt128;
} // namespace

void PseudoRandom::Reseed(int seed) {
    std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
    for (auto& s : state) s = SplitMix64(x);
    // SplitMix64 never yields four zero words in a row, so the state is valid for xoshiro.
}

std::uint64_t PseudoRandom::NextBits() {
    const std::uint64_t result = Rotl(state[1] * 5, 7) * 9;
    const std::uint64_t t = state[1] << 17;
    // The order of these updates matters: later lines read words that earlier ones have already
    // changed.
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = Rotl(state[3], 45);
    return result;
}

int PseudoRandom::Next(int minInclusive, int maxExclusive) {
    if (minInclusive > maxExclusive) {
        throw std::invalid_argument("random range [" + std::to_string(minInclusive) + ", " + std::to_string(maxExclusive) +
                                    ") has its minimum above its maximum");
    }
    // Returns before drawing, so an empty range does not advance the sequence.
    if (minInclusive == maxExclusive) return minInclusive;
    // Widening before the subtraction prevents int overflow: the widest range gives a span of
    // 4294967295.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-reject: unbiased for every span.
    UInt128 m = static_cast<UInt128>(NextBits()) * span;
    std::uint64_t low = static_cast<std::uint64_t>(m);
    if (low < span) {
        // This is 2^64 mod span. For span 6 it is 4, so low halves 0 to 3 are redrawn and each
        // result keeps an equal share of the inputs.
        const std::uint64_t threshold = (0 - span) % span;
        while (low < threshold) {
            m = static_cast<UInt128>(NextBits()) * span;
            low = static_cast<std::uint64_t>(m);
        }
    }
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(m >> 64));
}

// Keeps the top 53 bits, which a double holds exactly, so the largest result is 1 - 2^-53.
double PseudoRandom::NextDouble() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

} // namespace PlenkLibrary::Extensions
