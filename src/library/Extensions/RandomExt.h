#pragma once
// Random draws from the library's one shared generator, RandomExt::Random(). It is created with a
// clock-derived seed when first used and replaced (never reset) by Seed, so a run seeded with the
// same value draws the same sequence. It belongs to the engine run: seeded before an engine
// starts, it carries into it; when that engine ends, it goes. The forms that take a generator draw from that one instead.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <ranges>
#include <string_view>
#include <type_traits>

#include "library/Extensions/MathExt.h"
#include "library/Extensions/PseudoRandom.h"

namespace PlenkLibrary::Extensions {

struct RandomExt {
    // The number of leading 16-bit units of a seed text that count.
    static constexpr int stringSeedMaxLength = 32;

    // The shared generator. A reference to the pointer always sees the current generator (within
    // one engine run); a copy of the pointer keeps the generator it was taken from.
    static const std::shared_ptr<PseudoRandom>& Random();

    // +1 or -1 with equal chance.
    static int Sign();
    static int Sign(PseudoRandom& random);

    // An integer from [min, max); min when both are equal; min > max raises std::invalid_argument.
    static int Next(int min, int max);
    // A float from min up to max: the span in float, scaled and offset in double, then rounded to
    // float (so the rounding may reach max itself).
    static float Next(float min, float max);
    static float Next(PseudoRandom& random, float min, float max);
    // A double from [min, max).
    static double Next(double min, double max);
    static double Next(PseudoRandom& random, double min, double max);
    // A float from [0, 1] (the generator's double rounded to float, which may round up to 1).
    static float Next();

    // value or -value with equal chance. Integer forms multiply in integers and return the product
    // as double: 8-, 16- and signed 32-bit values in 32 bits, unsigned 32-bit and 64-bit values in
    // 64 bits (an unsigned 64-bit value counts as the signed value of the same bits); a product
    // that does not fit wraps around (so -1 times the smallest 32-bit value is that value again).
    // Float forms return float, double double, Decimal Decimal.
    template <NumberType T> static auto Oscillation(T value) {
        const int factor = OscillationFactor();
        if constexpr (IntegerNumber<T>) {
            if constexpr (sizeof(T) < 4 || std::same_as<T, std::int32_t>) {
                const auto product =
                    static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) * static_cast<std::uint32_t>(factor);
                return static_cast<double>(static_cast<std::int32_t>(product));
            } else {
                const auto product = static_cast<std::uint64_t>(static_cast<std::int64_t>(value)) *
                    static_cast<std::uint64_t>(static_cast<std::int64_t>(factor));
                return static_cast<double>(static_cast<std::int64_t>(product));
            }
        } else if constexpr (FloatingNumber<T>) {
            return static_cast<T>(factor) * value;
        } else {
            return factor < 0 ? -value : value;
        }
    }

    // Replaces the shared generator with a new one seeded from the text: of its first 32 units,
    // the unit at position i = 1, 2, ... adds i * (its Unicode numeric value truncated toward zero,
    // or -1 when it has none), and the sum (wrapped to 32 bits) is the seed. UTF-8 text is read as
    // its UTF-16 units.
    static void Seed(std::u16string_view seed);
    static void Seed(std::string_view seed);
    // Replaces the shared generator with a new one seeded with seed.
    static void Seed(int seed);
    // Restart the given generator on the sequence of the seed (the shared one is left alone).
    static void Seed(PseudoRandom& random, std::u16string_view seed);
    static void Seed(PseudoRandom& random, std::string_view seed);
    static void Seed(PseudoRandom& random, int seed);

    // An element at an index drawn uniformly from [0, count) of any indexed collection (array,
    // std::array, std::vector, std::span, ...). An empty collection raises std::out_of_range.
    template <std::ranges::random_access_range R>
    requires std::ranges::sized_range<R> &&(std::is_lvalue_reference_v<R> || std::ranges::borrowed_range<R>)static decltype(auto)
        RandomElement(R&& elements) {
        const auto count = static_cast<std::size_t>(std::ranges::size(elements));
        if (count == 0 || count > static_cast<std::size_t>(std::numeric_limits<int>::max())) ThrowBadCount(count);
        const int index = Random()->Next(0, static_cast<int>(count));
        return std::ranges::begin(elements)[index];
    }

private:
    static int OscillationFactor();
    static int SeedFromText(std::u16string_view seed);
    [[noreturn]] static void ThrowBadCount(std::size_t count);
};

} // namespace PlenkLibrary::Extensions
