/*
 * Checks the random helpers by comparing sequences: the shared generator, once seeded, must give
 * the same draws as a PseudoRandom made with that seed, or as itself after an equivalent seed.
 * Text seeds are tested through the integer they reduce to; ranges, signs, element picks and
 * oscillation are tested by collecting many draws. The shared generator is static state that
 * carries over from test to test, so a test seeds it before comparing draws, and both sides of a
 * comparison must make the same calls in the same order.
 */
#include "library/Extensions/RandomExt.h"

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <functional>

using PlenkLibrary::Extensions::Decimal;
using PlenkLibrary::Extensions::PseudoRandom;
using PlenkLibrary::Extensions::RandomExt;

namespace {

// A mix of every draw the shared generator offers, to compare whole sequences.
std::vector<double> Draws(int count = 24) {
    // Ints and floats fit into a double without loss, so two results can be compared with ==. The
    // 24 rounds give 120 numbers, and the order of the five calls is part of the sequence.
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(RandomExt::Next(-1000, 1000));
        out.push_back(RandomExt::Next(0.0, 1.0));
        out.push_back(RandomExt::Next(-2.f, 2.f));
        out.push_back(RandomExt::Next());
        out.push_back(RandomExt::Sign());
    }
    return out;
}

// Replaces the shared generator's state, so a caller that compares with earlier draws has to store
// them first.
std::vector<double> DrawsAfterSeed(int seed) {
    RandomExt::Seed(seed);
    return Draws();
}

TEST(RandomExtTest, EqualSeedsGiveEqualSequences) {
    const auto first = DrawsAfterSeed(42);
    EXPECT_EQ(DrawsAfterSeed(42), first);
    EXPECT_NE(DrawsAfterSeed(43), first);
    // The two calls may run in either order; each seeds before it draws, so neither sees the
    // other's state.
    EXPECT_NE(DrawsAfterSeed(0), DrawsAfterSeed(-1));
}

TEST(RandomExtTest, TheSharedGeneratorExistsBeforeAnySeed) {
    ASSERT_NE(RandomExt::Random(), nullptr);
    const int v = RandomExt::Next(0, 10);
    EXPECT_TRUE(v >= 0 && v < 10);
}

TEST(RandomExtTest, SeedReplacesTheGeneratorAndLeavesTheOldOneRunning) {
    RandomExt::Seed(1);
    // Holding the old generator keeps it alive after the next seed, and keeps its address from
    // being reused, so the pointer comparison below means something.
    const std::shared_ptr<PseudoRandom> old = RandomExt::Random();
    RandomExt::Seed(2);
    EXPECT_NE(RandomExt::Random(), old);

    // The second seed must not have advanced the old generator: it still stands at the start of
    // the sequence for seed 1, like a new one.
    PseudoRandom fresh(1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(old->Next(0, 1000000), fresh.Next(0, 1000000));
}

// Pairs a text with its equivalent integer seed: the sum of each UTF-16 unit's value times its
// position, counted from 1. For "abc" that is -1 - 2 - 3 = -6.
struct TextSeedCase {
    std::u16string text;
    int seed;
};

class RandomExtTextSeed : public testing::TestWithParam<TextSeedCase> {};

TEST_P(RandomExtTextSeed, WeighsEachUnitsNumericValueByItsPosition) {
    RandomExt::Seed(std::u16string_view(GetParam().text));
    // Stored before the next line reseeds the shared generator with the number.
    const auto fromText = Draws();
    EXPECT_EQ(fromText, DrawsAfterSeed(GetParam().seed));
}

// In the long digit texts, positions 1 to 10 add 330, 11 to 20 add 780, 21 to 30 add 1230, and
// position 32 adds 1 * 32, in all 2372. The 40-digit text gives the same sum because its last
// eight units are left out.
INSTANTIATE_TEST_SUITE_P(Texts, RandomExtTextSeed,
                         testing::Values(TextSeedCase{u"123", 14}, // 1*1 + 2*2 + 3*3
                                         TextSeedCase{u"abc", -6}, // letters count -1
                                         TextSeedCase{u"", 0}, //
                                         TextSeedCase{u"1\u00BD2", 7}, // one half truncates to 0
                                         TextSeedCase{u"\u216B", 12}, // Roman numeral twelve
                                         TextSeedCase{u"\u0663\u0967", 3 + 2}, // Arabic-Indic three, Devanagari one
                                         TextSeedCase{u"\U0001D7CF1", 0}, // a bold digit is two units of -1: -1 - 2 + 3
                                         TextSeedCase{u"0123456789012345678901234567890123456789", 2372}, // first 32 count
                                         TextSeedCase{u"01234567890123456789012345678901", 2372}));

TEST(RandomExtTest, Utf8SeedTextReadsAsItsUtf16Units) {
    // The literal is split because a hex escape takes in every hex digit after it, and the 2 would
    // join \xBD. The half takes two bytes but one unit, so the 2 stands at position 3: 1*1 + 0*2 +
    // 2*3 = 7.
    RandomExt::Seed("1\xC2\xBD"
                    "2"); // "1½2" in UTF-8
    const auto half = Draws();
    EXPECT_EQ(half, DrawsAfterSeed(7));
    RandomExt::Seed(std::string("abc"));
    const auto letters = Draws();
    EXPECT_EQ(letters, DrawsAfterSeed(-6));
}

TEST(RandomExtTest, IntegerDrawsStayInTheHalfOpenRange) {
    RandomExt::Seed(5);
    // An empty range gives its bound back; a reversed one is an argument error.
    EXPECT_EQ(RandomExt::Next(3, 3), 3);
    EXPECT_THROW(RandomExt::Next(5, 4), std::invalid_argument);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const int v = RandomExt::Next(-2, 3);
        ASSERT_TRUE(v >= -2 && v < 3) << v;
        seen.insert(v);
    }
    // Equality of the sets also proves that both ends, -2 and 2, are reached; each value is
    // expected about 200 times.
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    for (int i = 0; i < 1000; ++i) {
        // The width of this range is 4294967295, more than an int can hold, so it exercises the
        // widest span the integer form can be asked for.
        const int v = RandomExt::Next(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(v, std::numeric_limits<int>::max());
    }
}

TEST(RandomExtTest, IntegerDrawsAreEvenlySpread) {
    PseudoRandom random(11);
    std::array<int, 3> counts{};
    for (int i = 0; i < 30000; ++i) ++counts[static_cast<std::size_t>(random.Next(0, 3))];
    // The standard deviation of each count is about 82, so a tolerance of 500 is some six
    // deviations wide and still shows a real bias.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(RandomExtTest, FloatingDrawsStayInRange) {
    RandomExt::Seed(9);
    PseudoRandom other(9);
    for (int i = 0; i < 2000; ++i) {
        const double d = RandomExt::Next(-3.0, 5.0);
        ASSERT_TRUE(d >= -3.0 && d < 5.0) << d;
        const float f = RandomExt::Next(10.f, 20.f);
        // The upper bound is allowed here, unlike for doubles: a double just below 20 can round up
        // to 20 when it becomes a float.
        ASSERT_TRUE(f >= 10.f && f <= 20.f) << f;
        const float u = RandomExt::Next();
        ASSERT_TRUE(u >= 0.f && u <= 1.f) << u;
        const double g = RandomExt::Next(other, 1.0, 1.5);
        ASSERT_TRUE(g >= 1.0 && g < 1.5) << g;
        const double r = other.NextDouble();
        ASSERT_TRUE(r >= 0.0 && r < 1.0) << r;
    }
    // With equal bounds the result is exact, so plain equality is enough.
    EXPECT_EQ(RandomExt::Next(2.0, 2.0), 2.0);
    EXPECT_EQ(RandomExt::Next(4.f, 4.f), 4.f);
}

TEST(RandomExtTest, DrawsFromAGivenGeneratorLeaveTheSharedOneAlone) {
    RandomExt::Seed(3);
    const int expected = RandomExt::Next(0, 1000000);
    // Rewinds the shared generator, so its next draw must be the expected number again. If one of
    // the 30 calls below drew from it, a later number of the sequence would come out instead.
    RandomExt::Seed(3);
    PseudoRandom other(99);
    for (int i = 0; i < 10; ++i) {
        (void)RandomExt::Next(other, 0.f, 1.f);
        (void)RandomExt::Next(other, 0.0, 1.0);
        (void)RandomExt::Sign(other);
    }
    EXPECT_EQ(RandomExt::Next(0, 1000000), expected);
}

TEST(RandomExtTest, SeedingAGivenGeneratorRestartsItsSequence) {
    PseudoRandom random(1);
    // Reseeds the caller's object in place; nothing of its first seed may show in the draws that
    // follow.
    RandomExt::Seed(random, 77);
    PseudoRandom fresh(77);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(random.Next(0, 1000), fresh.Next(0, 1000));

    // The text reduces to 1*1 + 2*2 + 3*3 = 14, and the ten draws already made must leave no
    // trace.
    RandomExt::Seed(random, u"123");
    PseudoRandom fourteen(14);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(random.Next(0, 1000), fourteen.Next(0, 1000));
}

TEST(RandomExtTest, SignIsPlusOrMinusOneInEqualMeasure) {
    RandomExt::Seed(21);
    int plus = 0;
    for (int i = 0; i < 2000; ++i) {
        const int s = RandomExt::Sign();
        ASSERT_TRUE(s == 1 || s == -1);
        plus += s == 1;
    }
    // The standard deviation is about 22, so 150 leaves wide room for chance but not for a
    // lopsided sign.
    EXPECT_NEAR(plus, 1000, 150);
}

TEST(RandomExtTest, RandomElementReachesEveryElementOfAnyIndexedCollection) {
    RandomExt::Seed(8);
    std::vector<char> list{'a', 'b', 'c'};
    const int array[] = {1, 2, 3, 4};
    const std::array<int, 2> fixed{7, 9};
    std::set<char> fromList;
    std::set<int> fromArray, fromFixed, fromSpan;
    for (int i = 0; i < 400; ++i) {
        fromList.insert(RandomExt::RandomElement(list));
        fromArray.insert(RandomExt::RandomElement(array));
        fromFixed.insert(RandomExt::RandomElement(fixed));
        // The span covers the first two elements of the array, so a 3 or 4 in its results would
        // mean a pick beyond its end.
        fromSpan.insert(RandomExt::RandomElement(std::span<const int>(array, 2)));
    }
    EXPECT_EQ(fromList, (std::set<char>{'a', 'b', 'c'}));
    EXPECT_EQ(fromArray, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(fromFixed, (std::set<int>{7, 9}));
    EXPECT_EQ(fromSpan, (std::set<int>{1, 2}));

    std::vector<int> single{5};
    RandomExt::RandomElement(single) = 6; // the element itself, not a copy
    EXPECT_EQ(single[0], 6);
}

TEST(RandomExtTest, RandomElementOfAnEmptyCollectionIsAnError) {
    std::vector<int> empty;
    // An empty integer range gives its bound without an error, but an empty collection has no
    // element to refer to, so it has to throw.
    EXPECT_THROW(RandomExt::RandomElement(empty), std::out_of_range);
    EXPECT_THROW(RandomExt::RandomElement(std::span<const int>{}), std::out_of_range);
}

TEST(RandomExtTest, OscillationFlipsTheSignAtRandom) {
    RandomExt::Seed(4);
    std::set<double> ints;
    std::set<float> floats;
    // Kept as text so that the scale counts: 1.50 must not come back as 1.5.
    std::set<std::string> decimals;
    for (int i = 0; i < 200; ++i) {
        ints.insert(RandomExt::Oscillation(std::int8_t{-3}));
        floats.insert(RandomExt::Oscillation(2.5f));
        decimals.insert(RandomExt::Oscillation(Decimal::Parse("1.50")).ToString());
    }
    EXPECT_EQ(ints, (std::set<double>{-3.0, 3.0}));
    EXPECT_EQ(floats, (std::set<float>{-2.5f, 2.5f}));
    EXPECT_EQ(decimals, (std::set<std::string>{"-1.50", "1.50"}));
}

// Integer forms multiply in integers of their width class and wrap around where the product does
// not fit; the unsigned 64-bit form reads its bits as a signed value.
TEST(RandomExtTest, IntegerOscillationMultipliesInIntegers) {
    // Each case wraps its call in a function, since the argument's type selects the form under
    // test.
    struct Case {
        const char* name;
        std::function<double()> oscillate;
        std::set<double> results; // both outcomes of the factor
    };
    // The 32-bit minimum times -1 is 2147483648, which does not fit and wraps back to the minimum,
    // so both signs give one result. The signed byte -128 is multiplied in a wider integer and
    // does reach 128. The bits of 2^63 + 2 read as -(2^63 - 2), whose negation fits, so two
    // results remain.
    const Case cases[] = {
        {"signed byte", [] { return RandomExt::Oscillation(std::int8_t{-128}); }, {-128.0, 128.0}},
        {"byte", [] { return RandomExt::Oscillation(std::uint8_t{255}); }, {-255.0, 255.0}},
        {"unsigned 16-bit", [] { return RandomExt::Oscillation(std::uint16_t{65535}); }, {-65535.0, 65535.0}},
        {"32-bit", [] { return RandomExt::Oscillation(std::int32_t{7}); }, {-7.0, 7.0}},
        {"32-bit minimum wraps to itself",
         [] { return RandomExt::Oscillation(std::numeric_limits<std::int32_t>::min()); },
         {-2147483648.0}},
        {"unsigned 32-bit in 64 bits",
         [] { return RandomExt::Oscillation(std::numeric_limits<std::uint32_t>::max()); },
         {-4294967295.0, 4294967295.0}},
        {"64-bit minimum wraps to itself",
         [] { return RandomExt::Oscillation(std::numeric_limits<std::int64_t>::min()); },
         {-9223372036854775808.0}},
        {"64-bit", [] { return RandomExt::Oscillation(std::int64_t{-5'000'000'000}); }, {-5'000'000'000.0, 5'000'000'000.0}},
        {"unsigned 64-bit maximum is -1",
         [] { return RandomExt::Oscillation(std::numeric_limits<std::uint64_t>::max()); },
         {-1.0, 1.0}},
        {"unsigned 64-bit above the signed range",
         [] { return RandomExt::Oscillation(std::uint64_t{1} << 63 | 2); },
         {-9223372036854775806.0, 9223372036854775806.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomExt::Seed(4);
        std::set<double> seen;
        // With 64 draws both signs are all but certain to appear; the fixed seed makes the outcome
        // repeatable.
        for (int i = 0; i < 64; ++i) seen.insert(c.oscillate());
        EXPECT_EQ(seen, c.results);
    }
}

// A float draw scales and offsets the generator's double in double precision and rounds once: on a
// range far from zero a draw computed in float would land on other floats.
TEST(RandomExtTest, FloatDrawsAreComputedInDouble) {
    struct Case {
        float min, max;
    };
    // The last range ends at 2^24, where neighbouring floats are a whole unit apart, so rounding
    // shows clearly.
    for (const Case& c : {Case{1000.f, 1001.f}, Case{-3.f, 7.f}, Case{16777000.f, 16777216.f}}) {
        SCOPED_TRACE(c.min);
        RandomExt::Seed(11);
        // Runs in step with the shared generator: one NextDouble here for each float draw there.
        PseudoRandom same(11);
        const float span = c.max - c.min;
        for (int i = 0; i < 200; ++i) {
            // The product and the sum are doubles and the cast is the one rounding. A draw of 0.5
            // on -3 to 7 gives 0.5 * 10 - 3 = 2.
            const float expected = static_cast<float>(same.NextDouble() * span + static_cast<double>(c.min));
            ASSERT_EQ(RandomExt::Next(c.min, c.max), expected) << "draw " << i;
        }
    }
}

// Seed text: each character counts with its numeric value cut towards zero, so a character worth
// -0.5 (the Tibetan half zero) counts 0, not -1.
TEST(RandomExtTest, SeedCharactersAreCutTowardsZero) {
    struct Case {
        std::u16string text;
        int seed;
    };
    // U+0F32 is worth 8.5 and counts 8, at position 3 giving 24. Rounding down instead would make
    // each half zero -1: the third text would give -1 - 2 + 24 = 21, and the last -3 instead of
    // -1.
    const Case cases[] = {{u"\u0F33", 0}, {u"1\u0F33", 1}, {u"\u0F33\u0F33\u0F32", 3 * 8}, {u"a\u0F33", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        RandomExt::Seed(c.text);
        std::vector<int> fromText, fromSeed;
        for (int i = 0; i < 8; ++i) fromText.push_back(RandomExt::Next(0, 1000000));
        RandomExt::Seed(c.seed);
        for (int i = 0; i < 8; ++i) fromSeed.push_back(RandomExt::Next(0, 1000000));
        EXPECT_EQ(fromText, fromSeed);
    }
}

} // namespace
