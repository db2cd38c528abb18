/*
 * Draws signs and numbers from a generator kept in the current engine context, or from one the
 * caller passes in. Shared draws go through Random(), which creates the generator on demand, while
 * the shared Seed forms put a new one in the same slot. Text seeds are first reduced to an int, so
 * text and integer seeding meet in the same two functions. Every draw advances its generator, so
 * adding or reordering draws changes the later results of a seeded run.
 */
#include "library/Extensions/RandomExt.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

#include "library/Extensions/CharExt.h"
#include "library/Extensions/StringExt.h"
#include "platform/core/EngineContext.h"

namespace PlenkLibrary::Extensions {

namespace {
// The shared generator of one engine run (seeded before the engine starts, it carries into it).
struct SharedRandom {
    std::shared_ptr<PseudoRandom> random;
};
// Returns the slot itself, so Random() can fill it and Seed can replace its content; it is null
// until one of them has run.
std::shared_ptr<PseudoRandom>& Shared() { return platform::EngineContext::Current().Get<SharedRandom>().random; }

int ClockSeed() {
    const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Folds the high half into the low half so that both affect the 32-bit seed.
    return static_cast<int>(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}
} // namespace

const std::shared_ptr<PseudoRandom>& RandomExt::Random() {
    // Creates a generator only when the slot is empty, so an earlier Seed call is not overwritten
    // by a clock seed.
    if (!Shared()) Shared() = std::make_shared<PseudoRandom>(ClockSeed());
    return Shared();
}

int RandomExt::Sign() { return Sign(*Random()); }

int RandomExt::Sign(PseudoRandom& random) { return random.NextDouble() >= 0.5 ? 1 : -1; }

int RandomExt::Next(int min, int max) { return Random()->Next(min, max); }

float RandomExt::Next(float min, float max) { return Next(*Random(), min, max); }

float RandomExt::Next(PseudoRandom& random, float min, float max) {
    // The subtraction is done in float before widening, so its rounding is part of the result;
    // moving it to double could change seeded values.
    const float span = max - min;
    return static_cast<float>(random.NextDouble() * span + static_cast<double>(min));
}

double RandomExt::Next(double min, double max) { return Next(*Random(), min, max); }

double RandomExt::Next(PseudoRandom& random, double min, double max) { return (max - min) * random.NextDouble() + min; }

float RandomExt::Next() { return static_cast<float>(Random()->NextDouble()); }

// The draw is 0 or 1, which maps to -1 or 1.
int RandomExt::OscillationFactor() { return Random()->Next(0, 2) * 2 - 1; }

int RandomExt::SeedFromText(std::u16string_view seed) {
    const std::u16string counted = StringExt::Truncate(seed, stringSeedMaxLength);
    std::int64_t n = 0;
    std::int64_t position = 1;
    for (const char16_t c : counted) {
        // The position weight makes order count: "12" gives 1*1 + 2*2 = 5, while "21" gives 1*2 +
        // 2*1 = 4.
        n += position++ * static_cast<std::int64_t>(std::trunc(CharExt::NumericValue(c)));
    }
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(n)));
}

void RandomExt::Seed(std::u16string_view seed) { Seed(SeedFromText(seed)); }

void RandomExt::Seed(std::string_view seed) { Seed(StringExt::ToUtf16(seed)); }

// Code holding the old pointer keeps drawing from the old generator; the forms that take a
// generator reseed it in place instead, which all its holders see.
void RandomExt::Seed(int seed) { Shared() = std::make_shared<PseudoRandom>(seed); }

void RandomExt::Seed(PseudoRandom& random, std::u16string_view seed) { random.Reseed(SeedFromText(seed)); }

void RandomExt::Seed(PseudoRandom& random, std::string_view seed) { Seed(random, StringExt::ToUtf16(seed)); }

void RandomExt::Seed(PseudoRandom& random, int seed) { random.Reseed(seed); }

void RandomExt::ThrowBadCount(std::size_t count) {
    if (count == 0) throw std::out_of_range("cannot pick a random element of an empty collection");
    throw std::out_of_range("cannot pick a random element of a collection of " + std::to_string(count) +
                            " elements: at most 2147483647 are supported");
}

} // namespace PlenkLibrary::Extensions
