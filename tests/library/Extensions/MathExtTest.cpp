/*
 * Exercises the MathExt number helpers across signed and unsigned integers, float, double and
 * Decimal. The tests are grouped by function family, and a typed suite near the end runs the
 * families with one set of small values for many number types. Much of what they pin lies at the
 * edges: integers wrap in Flip, NaN fails range checks but passes through the clamps, and Decimal
 * throws where floating point would give infinity. Exact equality is used on purpose where the
 * order of the calculation steps decides the last bit.
 */
#include "library/Extensions/MathExt.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

using PlenkLibrary::Extensions::Decimal;
using PlenkLibrary::Extensions::DivideByZeroError;
using PlenkLibrary::Extensions::MathExt;
using PlenkLibrary::Extensions::OverflowError;

namespace {

// A separate float constant, so that calls with it pick the float form and not the double one.
constexpr float NaNf = std::numeric_limits<float>::quiet_NaN();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

Decimal D(const char* text) { return Decimal::Parse(text); }

// ---- Exponential -----------------------------------------------------------------------------

TEST(MathExtTest, ExponentialIsTwoToTheValueMinusOne) {
    EXPECT_EQ(MathExt::Exponential(0), 0.0);
    EXPECT_EQ(MathExt::Exponential(3), 7.0);
    EXPECT_EQ(MathExt::Exponential(std::int8_t{-1}), -0.5);
    EXPECT_EQ(MathExt::Exponential(std::int16_t{-2}), -0.75);
    EXPECT_EQ(MathExt::Exponential(std::uint8_t{8}), 255.0);
    EXPECT_EQ(MathExt::Exponential(std::uint32_t{10}), 1023.0);
    EXPECT_EQ(MathExt::Exponential(std::int64_t{-1}), -0.5);
    // 2^62 - 1 needs more bits than a double has, so the result and the literal both round to 2^62
    // and compare equal.
    EXPECT_EQ(MathExt::Exponential(std::uint64_t{62}), 4611686018427387903.0);
    EXPECT_EQ(MathExt::Exponential(2000), Inf); // too large for double, not undefined
    // 2^-2000 underflows to zero, which leaves just the -1.
    EXPECT_EQ(MathExt::Exponential(-2000), -1.0);
    EXPECT_NEAR(MathExt::Exponential(1.5f), 1.8284271f, 1e-6f);
    EXPECT_EQ(MathExt::Exponential(0.5), std::sqrt(2.0) - 1.0);
    // float and Decimal keep their own type, while integers give a double so that fractions such
    // as -0.5 survive.
    static_assert(std::is_same_v<decltype(MathExt::Exponential(1.5f)), float>);
    static_assert(std::is_same_v<decltype(MathExt::Exponential(std::int8_t{1})), double>);
    static_assert(std::is_same_v<decltype(MathExt::Exponential(Decimal(1))), Decimal>);
}

TEST(MathExtTest, DecimalExponentialComesBackThroughDouble) {
    EXPECT_EQ(MathExt::Exponential(Decimal(3)), Decimal(7));
    EXPECT_EQ(MathExt::Exponential(D("-1")), D("-0.5"));
    // The digits show the detour through double: the exact value goes on as
    // 1.82842712474619009..., whereas the double prints with ...903 at its end.
    EXPECT_EQ(MathExt::Exponential(D("1.5")).ToString(), "1.8284271247461903");
    EXPECT_THROW(MathExt::Exponential(Decimal(97)), OverflowError); // 2^97 is beyond the range
    EXPECT_NO_THROW(MathExt::Exponential(Decimal(95)));
}

// ---- Flip ------------------------------------------------------------------------------------

TEST(MathExtTest, FlipReflectsAndIntegersWrap) {
    // Flip computes minimum + maximum - value, and the bounds default to 0 and 1.
    EXPECT_EQ(MathExt::Flip(0.25f), 0.75f);
    EXPECT_EQ(MathExt::Flip(3, 0, 10), 7);
    EXPECT_EQ(MathExt::Flip(std::uint8_t{0}), std::uint8_t{1});
    // 1 - 2 is -1, which wraps to 255 in eight unsigned bits.
    EXPECT_EQ(MathExt::Flip(std::uint8_t{2}), std::uint8_t{255});
    // 1 + 128 is 129, which does not fit and wraps to 129 - 256 = -127.
    EXPECT_EQ(MathExt::Flip(std::int8_t{-128}), std::int8_t{-127});
    EXPECT_EQ(MathExt::Flip(std::numeric_limits<std::int32_t>::min()), std::numeric_limits<std::int32_t>::min() + 1);
    EXPECT_EQ(MathExt::Flip(std::uint64_t{0}, std::uint64_t{0}, std::uint64_t{0}), std::uint64_t{0});
    EXPECT_EQ(MathExt::Flip(std::uint8_t{0}, 200, 100), std::uint8_t{44}); // 300 keeps its low byte
    // The negation of -32768 is 32768, which wraps back to -32768.
    EXPECT_EQ(MathExt::Flip(std::int16_t{-32768}, 0, 0), std::int16_t{-32768});
    EXPECT_EQ(MathExt::Flip(2.5, -1.0, 4.0), 0.5);
    // float adds the bounds first, so a huge pair overflows even when the result would fit
    EXPECT_EQ(MathExt::Flip(3e38f, 3e38f, 3e38f), std::numeric_limits<float>::infinity());
    static_assert(std::is_same_v<decltype(MathExt::Flip(std::uint8_t{2})), std::uint8_t>);
}

TEST(MathExtTest, DecimalFlipIsExactAndOverflowsOnlyWhenTheResultDoes) {
    const Decimal max = Decimal::MaxValue;
    EXPECT_EQ(MathExt::Flip(D("0.25")), D("0.75"));
    EXPECT_EQ(MathExt::Flip(D("0.1"), D("0"), D("0.3")), D("0.2"));
    // The result has to be judged as a whole: a sum or difference that leaves the range on the way
    // must not throw as long as the final value fits.
    EXPECT_EQ(MathExt::Flip(max, max, max), max); // max + max alone would overflow
    EXPECT_EQ(MathExt::Flip(-max, -max, -max), -max);
    EXPECT_EQ(MathExt::Flip(D("1"), max, D("0")), max - 1);
    EXPECT_THROW(MathExt::Flip(-max), OverflowError); // 1 + max
    EXPECT_THROW(MathExt::Flip(D("-1"), max, D("0")), OverflowError); // max + 1
    // Here the true result is twice the maximum plus one, so no order of steps could make it fit.
    EXPECT_THROW(MathExt::Flip(D("-1"), max, max), OverflowError);
}

// ---- IsWithin --------------------------------------------------------------------------------

TEST(MathExtTest, IsWithinIsHalfOpen) {
    // The minimum belongs to the range and the maximum does not.
    EXPECT_TRUE(MathExt::IsWithin(0, 0, 5));
    EXPECT_FALSE(MathExt::IsWithin(5, 0, 5));
    EXPECT_FALSE(MathExt::IsWithin(-1, 0, 5));
    EXPECT_FALSE(MathExt::IsWithin(2, 5, 0)); // an inverted range holds nothing
    EXPECT_FALSE(MathExt::IsWithin(std::uint8_t{255}, 0, 255));
    EXPECT_TRUE(MathExt::IsWithin(4.999f, 0, 5));
    // The integer bounds are taken as Decimal, so the largest 28-place value below 5 is still
    // inside; going through double would round it to 5.
    EXPECT_TRUE(MathExt::IsWithin(D("4.9999999999999999999999999999"), 0, 5));
    EXPECT_FALSE(MathExt::IsWithin(D("5.000"), 0, 5));
    // Any comparison with NaN is false, so the check has to ask whether the value is inside.
    // Asking whether it is outside and negating the answer would accept NaN.
    for (const auto& [v, lo, hi] : std::vector<std::array<double, 3>>{{NaN, 0, 5}, {1, NaN, 5}, {1, 0, NaN}}) {
        EXPECT_FALSE(MathExt::IsWithin(v, lo, hi)) << v << ' ' << lo << ' ' << hi;
    }
}

TEST(MathExtTest, IsWithinOptionalLeavesAbsentSidesOpen) {
    using O = std::optional<int>;
    EXPECT_FALSE(MathExt::IsWithin(O{}, 0, 5));
    // A missing value is never inside, not even when both sides are open, whereas a missing bound
    // just drops its side of the check.
    EXPECT_FALSE(MathExt::IsWithin(O{}, std::nullopt, std::nullopt));
    EXPECT_TRUE(MathExt::IsWithin(O{-1000}, std::nullopt, std::nullopt));
    EXPECT_TRUE(MathExt::IsWithin(O{-1000}, std::nullopt, 5));
    EXPECT_FALSE(MathExt::IsWithin(O{5}, std::nullopt, 5));
    EXPECT_TRUE(MathExt::IsWithin(O{5}, 5, std::nullopt));
    EXPECT_FALSE(MathExt::IsWithin(O{4}, 5, std::nullopt));
    EXPECT_TRUE(MathExt::IsWithin(O{0}, 0, 5));
    EXPECT_FALSE(MathExt::IsWithin(O{5}, 0, 5));
    // With both sides open there is no bound to compare with, so NaN needs to be ruled out
    // separately.
    EXPECT_FALSE(MathExt::IsWithin(std::optional<double>{NaN}, std::nullopt, std::nullopt));
    EXPECT_FALSE(MathExt::IsWithin(std::optional<double>{1.0}, NaN, std::nullopt));
    EXPECT_TRUE(MathExt::IsWithin(std::optional<Decimal>{D("0.5")}, std::nullopt, Decimal(1)));
}

TEST(MathExtTest, IsWithinAnyOrderedType) {
    // The literals are compared as strings by content, not as pointers.
    EXPECT_TRUE(MathExt::IsWithin(std::string("b"), "a", "c"));
    EXPECT_TRUE(MathExt::IsWithin(std::string("a"), "a", "c"));
    EXPECT_FALSE(MathExt::IsWithin(std::string("c"), "a", "c"));
}

// ---- Limit and LimitAbs ----------------------------------------------------------------------

struct LimitCase {
    double value, minimum, maximum, expected;
};

class MathExtLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(MathExtLimit, EveryTypeClampsTheSameWay) {
    const auto& c = GetParam();
    EXPECT_EQ(MathExt::Limit(c.value, c.minimum, c.maximum), c.expected);
    EXPECT_EQ(MathExt::Limit(static_cast<float>(c.value), static_cast<float>(c.minimum), static_cast<float>(c.maximum)),
              static_cast<float>(c.expected));
    EXPECT_EQ(MathExt::Limit(static_cast<int>(c.value), static_cast<int>(c.minimum), static_cast<int>(c.maximum)),
              static_cast<int>(c.expected));
    EXPECT_EQ(MathExt::Limit(static_cast<std::int8_t>(c.value), static_cast<std::int8_t>(c.minimum),
                             static_cast<std::int8_t>(c.maximum)),
              static_cast<std::int8_t>(c.expected));
    EXPECT_EQ(MathExt::Limit(Decimal(c.value), Decimal(c.minimum), Decimal(c.maximum)), Decimal(c.expected));
}

// With inverted bounds the maximum wins. For 5 on 10 to 0, raising to the minimum gives 10 and
// capping then gives 0; the opposite order would return 10.
INSTANTIATE_TEST_SUITE_P(Cases, MathExtLimit,
                         testing::Values(LimitCase{15, 0, 10, 10}, LimitCase{5, 10, 0, 0}, LimitCase{-3, 0, 10, 0},
                                         LimitCase{4, 0, 10, 4}, LimitCase{0, 0, 10, 0}, LimitCase{10, 0, 10, 10},
                                         LimitCase{-20, 10, 0, 0}, LimitCase{-5, -8, -2, -5}));

TEST(MathExtTest, LimitUnsignedAndNaN) {
    // Read as signed, this value would be -1 and clamp to 0 instead of 100.
    EXPECT_EQ(MathExt::Limit(std::uint64_t{18446744073709551615ull}, 0, 100), 100u);
    EXPECT_EQ(MathExt::Limit(std::uint16_t{3}, 5, 9), 5);
    // NaN as the value or as either bound makes the result NaN; it is not replaced by a bound.
    EXPECT_TRUE(std::isnan(MathExt::Limit(NaNf, 0, 1)));
    EXPECT_TRUE(std::isnan(MathExt::Limit(0.5f, NaNf, 1)));
    EXPECT_TRUE(std::isnan(MathExt::Limit(0.5, 0, NaN)));
    EXPECT_EQ(MathExt::Limit(Inf, 0, 1), 1.0);
}

TEST(MathExtTest, LimitAbsKeepsTheSignAndCapsTheMagnitude) {
    EXPECT_EQ(MathExt::LimitAbs(-7, 5), -5);
    // The sign of the limit is ignored, so -5 allows the same range as 5.
    EXPECT_EQ(MathExt::LimitAbs(7, -5), 5);
    EXPECT_EQ(MathExt::LimitAbs(3, 5), 3);
    EXPECT_EQ(MathExt::LimitAbs(-3, -5), -3);
    // The magnitude 128 does not exist in int8_t, so the value cannot simply be negated before it
    // is compared with the limit.
    EXPECT_EQ(MathExt::LimitAbs(std::int8_t{-128}, 127), std::int8_t{-127});
    EXPECT_EQ(MathExt::LimitAbs(std::int64_t{-9}, std::int64_t{0}), 0);
    EXPECT_EQ(MathExt::LimitAbs(-7.5f, 2), -2.0f);
    EXPECT_EQ(MathExt::LimitAbs(7.5, -2), 2.0);
    EXPECT_EQ(MathExt::LimitAbs(-Inf, 3), -3.0);
    EXPECT_FALSE(std::signbit(MathExt::LimitAbs(-0.0f, 1))); // -0.0 counts as non-negative
    EXPECT_TRUE(std::isnan(MathExt::LimitAbs(NaN, 1)));
    EXPECT_TRUE(std::isnan(MathExt::LimitAbs(1.0, NaN)));
    EXPECT_EQ(MathExt::LimitAbs(D("-7.25"), D("-5.5")), D("-5.5"));
    EXPECT_EQ(MathExt::LimitAbs(D("2.25"), 5), D("2.25"));
}

TEST(MathExtTest, LimitAbsRefusesALimitWithoutAPositiveCounterpart) {
    // The limit itself is refused, however small the value, because its magnitude 128 has no
    // int8_t form. A limit of -127 is the lowest that works.
    EXPECT_THROW(MathExt::LimitAbs(std::int8_t{1}, std::int8_t{-128}), OverflowError);
    EXPECT_THROW(MathExt::LimitAbs(std::int16_t{1}, std::int16_t{-32768}), OverflowError);
    EXPECT_THROW(MathExt::LimitAbs(1, std::numeric_limits<int>::min()), OverflowError);
    EXPECT_THROW(MathExt::LimitAbs(std::int64_t{1}, std::numeric_limits<std::int64_t>::min()), OverflowError);
    EXPECT_EQ(MathExt::LimitAbs(std::int8_t{-128}, std::int8_t{-127}), std::int8_t{-127});
}

// ---- Normalize -------------------------------------------------------------------------------

TEST(MathExtTest, NormalizeMapsOntoTheNewRangeAnchoredAtTheMaximum) {
    EXPECT_EQ(MathExt::Normalize(5, 0, 10, 0, 100), 50.0);
    // The distance from the maximum is multiplied by the ratio of the range widths and the new
    // maximum is added. At the maximum that distance is zero, so the new maximum comes out
    // exactly, without rounding.
    EXPECT_EQ(MathExt::Normalize(10.0f, 0, 10, -1, 1), 1.0f);
    EXPECT_EQ(MathExt::Normalize(10.0, 0, 10, -1, 1), 1.0);
    EXPECT_EQ(MathExt::Normalize(0.0, 0, 10, -1, 1), -1.0);
    EXPECT_EQ(MathExt::Normalize(std::uint8_t{0}, 0, 255, 1, 0), 1.0); // reversed target
    EXPECT_EQ(MathExt::Normalize(std::int64_t{-5}, -10, 0, 0, 1), 0.5);
    // integer forms compute in single precision and widen the float result
    const double single = MathExt::Normalize(1, 0, 10, 0, 1);
    // Surviving the trip through float unchanged shows that the double holds a single-precision
    // result. Its distance from 0.1 is then far larger than double arithmetic would leave.
    EXPECT_EQ(static_cast<double>(static_cast<float>(single)), single);
    EXPECT_NEAR(single, 0.1, 1e-6);
    EXPECT_GT(std::fabs(single - 0.1), 1e-12);
    // 4294967295 is not a float; the value and the bound both round to 2^32, so their distance is
    // still zero.
    EXPECT_EQ(MathExt::Normalize(std::uint32_t{4294967295u}, 0, 4294967295.0f, 0, 1), 1.0);
    EXPECT_EQ(MathExt::Normalize(D("10"), D("0"), D("10"), D("-1"), D("1")), Decimal(1));
    // The last digit shows the order of steps: 1/3 is rounded to 28 places, times 2 gives
    // 0.666...6, and 1 minus that ends in 4. Anchoring at the minimum would end in 3.
    EXPECT_EQ(MathExt::Normalize(D("1"), 0, 3, 0, 1).ToString(), "0.3333333333333333333333333334");
    static_assert(std::is_same_v<decltype(MathExt::Normalize(5, 0, 10, 0, 100)), double>);
    static_assert(std::is_same_v<decltype(MathExt::Normalize(5.f, 0, 10, 0, 100)), float>);
}

TEST(MathExtTest, NormalizeWithEqualCurrentBounds) {
    EXPECT_THROW(MathExt::Normalize(Decimal(5), 3, 3, 0, 1), DivideByZeroError);
    EXPECT_TRUE(std::isnan(MathExt::Normalize(3.0, 3, 3, 0, 1))); // 0 * inf
    // The ratio is 1/0, which is infinity; a distance of 1 keeps it infinite, unlike the zero
    // distance above, which gives NaN.
    EXPECT_EQ(MathExt::Normalize(4.0, 3, 3, 0, 1), Inf);
    // The integer form divides in floating point too, so equal bounds do not cause an integer
    // division by zero.
    EXPECT_EQ(MathExt::Normalize(4, 3, 3, 0, 1), Inf);
    const std::vector<Decimal> none;
    // Equal bounds are an error even with no elements to convert, so the ratio cannot be left
    // until the first element.
    EXPECT_THROW(MathExt::Normalize(none, 3, 3, 0, 1), DivideByZeroError);
}

TEST(MathExtTest, NormalizeArraysKeepLengthAndWidenIntegers) {
    const std::vector<int> ints{0, 5, 10};
    const std::vector<double> asDouble = MathExt::Normalize(ints, 0, 10, 0, 100);
    EXPECT_EQ(asDouble, (std::vector<double>{0, 50, 100}));
    EXPECT_EQ(ints, (std::vector<int>{0, 5, 10})); // input unchanged

    // integer arrays compute in double, unlike the scalar integer form
    const std::array<std::uint8_t, 1> one{1};
    const std::vector<double> precise = MathExt::Normalize(one, 0, 10, 0, 1);
    ASSERT_EQ(precise.size(), 1u);
    // Working from the maximum, 1 - 9 * 0.1 misses 0.1 in the last bits, so the comparison allows
    // a few units in the last place.
    EXPECT_DOUBLE_EQ(precise[0], 0.1);

    const float floats[] = {-1.f, 1.f};
    const std::vector<float> f = MathExt::Normalize(floats, -1, 1, 0, 10);
    EXPECT_EQ(f, (std::vector<float>{0.f, 10.f}));

    const std::vector<Decimal> decimals{D("0.5"), D("1.5")};
    EXPECT_EQ(MathExt::Normalize(decimals, 0, 2, 0, 1), (std::vector<Decimal>{D("0.25"), D("0.75")}));

    EXPECT_TRUE(MathExt::Normalize(std::vector<double>{}, 0, 1, 0, 1).empty());
}

// ---- Sign ------------------------------------------------------------------------------------

TEST(MathExtTest, SignCountsZeroAsPositive) {
    // Sign returns 1 or -1 and has no zero result, so callers can multiply by it without losing
    // the magnitude.
    EXPECT_EQ(MathExt::Sign(0), 1);
    EXPECT_EQ(MathExt::Sign(-0.0), 1);
    EXPECT_EQ(MathExt::Sign(-0.0f), 1);
    EXPECT_EQ(MathExt::Sign(std::int8_t{-128}), -1);
    EXPECT_EQ(MathExt::Sign(std::int64_t{9}), 1);
    EXPECT_EQ(MathExt::Sign(-1e-30), -1);
    // NaN is not greater than or equal to zero, so it falls to the negative side.
    EXPECT_EQ(MathExt::Sign(NaN), -1);
    EXPECT_EQ(MathExt::Sign(-Inf), -1);
    EXPECT_EQ(MathExt::Sign(D("-0.0000000000000000000000000001")), -1);
    EXPECT_EQ(MathExt::Sign(D("-0.00")), 1);
}

} // namespace

namespace {

// Every number type has every family, and the families agree on small values.
template <class T> class MathExtEveryType : public testing::Test {};

using NumberTypes = testing::Types<std::int8_t, std::int16_t, std::int32_t, std::int64_t, std::uint8_t, std::uint16_t,
                                   std::uint32_t, std::uint64_t, long long, unsigned long long, float, double, Decimal>;
// long long is listed beside std::int64_t because on platforms where the latter is long they are
// distinct types, and calls with either must resolve.
TYPED_TEST_SUITE(MathExtEveryType, NumberTypes);

// The numbers are small enough for int8_t, the narrowest type in the list.
TYPED_TEST(MathExtEveryType, FamiliesAgreeOnSmallValues) {
    using T = TypeParam;
    const T two = T(2), three = T(3), ten = T(10);
    EXPECT_EQ(static_cast<double>(MathExt::Exponential(three)), 7.0);
    // Flipping twice gives the value back even through a wrap: for uint8_t, 1 - 3 is 254, and 1 -
    // 254 wraps to 3 again.
    EXPECT_EQ(MathExt::Flip(MathExt::Flip(three)), three);
    EXPECT_EQ(MathExt::Flip(three, T(0), ten), T(7));
    EXPECT_TRUE(MathExt::IsWithin(two, two, three));
    EXPECT_FALSE(MathExt::IsWithin(three, two, three));
    EXPECT_TRUE(MathExt::IsWithin(std::optional<T>(two), std::nullopt, three));
    EXPECT_EQ(MathExt::Limit(ten, two, three), three);
    EXPECT_EQ(MathExt::Limit(T(0), two, three), two);
    EXPECT_EQ(static_cast<double>(MathExt::Normalize(ten, 0, 10, 0, 1)), 1.0);
    EXPECT_EQ(static_cast<double>(MathExt::Normalize(std::vector<T>{two, ten}, 0, 10, 0, 1).back()), 1.0);
    // Unsigned integers are left out, since T(-10) would be a large positive number there.
    // std::is_signed_v is false for the class Decimal, so the second condition lets it in.
    if constexpr (std::is_signed_v<T> || !std::is_integral_v<T>) {
        EXPECT_EQ(MathExt::LimitAbs(T(-10), three), T(-3));
        EXPECT_EQ(MathExt::Sign(T(-2)), -1);
        EXPECT_EQ(MathExt::Sign(T(0)), 1);
    }
}

// Float results that the single-precision steps of the formula fix to the last bit: the float form
// of Exponential goes through double, and Normalize is anchored at the maximum.
TEST(MathExtTest, FloatFormsRoundAsTheirFormulasSay) {
    struct ExpCase {
        float value;
        float expected; // 2^value - 1 in double, rounded once to float
    };
    // Near zero the subtraction cancels the leading digits. For 1e-7 the true result is about
    // 6.9e-8, but floats just above 1 are about 1.2e-7 apart, so taking 2^value in float first
    // would lose nearly all precision.
    for (const ExpCase& c : {ExpCase{1e-4f, static_cast<float>(std::exp2(static_cast<double>(1e-4f)) - 1.0)},
                             ExpCase{-3e-5f, static_cast<float>(std::exp2(static_cast<double>(-3e-5f)) - 1.0)},
                             ExpCase{1e-7f, static_cast<float>(std::exp2(static_cast<double>(1e-7f)) - 1.0)},
                             ExpCase{1.5f, static_cast<float>(std::exp2(1.5) - 1.0)}}) {
        EXPECT_EQ(MathExt::Exponential(c.value), c.expected) << c.value;
    }
    struct NormCase {
        float value, currentMinimum, currentMaximum, newMinimum, newMaximum;
        float expected;
    };
    // The first row expects 0.01000005 and not 0.01: that is the rounding left by subtracting a
    // float near 0.99 from 1, so a rearranged formula would fail here. The third row lies below
    // its range and gives -15, as Normalize extends the line and does not clamp. The last row sits
    // at the maximum and is exact.
    const NormCase norms[] = {
        {0.1f, 0.f, 10.f, 0.f, 1.f, 0.010000050067901611f},
        {0.1f, 0.f, 3.f, -1.f, 1.f, -0.9333333969116211f},
        {0.1f, 1.f, 7.f, 0.f, 100.f, -15.f},
        {0.2f, 0.5f, 9.5f, -2.f, 3.f, -2.1666669845581055f},
        {10.f, 0.f, 10.f, -1.f, 1.f, 1.f},
    };
    for (const NormCase& c : norms) {
        EXPECT_EQ(MathExt::Normalize(c.value, c.currentMinimum, c.currentMaximum, c.newMinimum, c.newMaximum), c.expected)
            << c.value << " on [" << c.currentMinimum << ", " << c.currentMaximum << "]";
    }
}

} // namespace
