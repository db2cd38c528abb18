/*
 * Exercises Decimal, a signed decimal number with a 96-bit coefficient and 0 to 28 decimal places.
 * Most cases run text through Parse, apply an operation and compare the ToString result, because
 * the text shows the scale while == ignores it. Results that need too many digits are rounded to
 * the nearest value with ties to even. What cannot be represented is reported by exception:
 * invalid_argument for bad text or scale, OverflowError for range and DivideByZeroError for a zero
 * divisor.
 */
#include "library/Extensions/Decimal.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

using PlenkLibrary::Extensions::Decimal;
using PlenkLibrary::Extensions::DivideByZeroError;
using PlenkLibrary::Extensions::OverflowError;

namespace {

Decimal D(const char* text) { return Decimal::Parse(text); }

// 2^96 - 1, the largest coefficient, here with no decimal places. It is odd, which decides how
// ties at the top of the range round.
const std::string Max = "79228162514264337593543950335";

TEST(DecimalTest, IntegersConvertExactly) {
    EXPECT_EQ(Decimal(0).ToString(), "0");
    EXPECT_EQ(Decimal(-1).ToString(), "-1");
    // This magnitude does not fit a signed 64-bit integer, so the conversion must not negate the
    // value in its own type.
    EXPECT_EQ(Decimal(std::numeric_limits<std::int64_t>::min()).ToString(), "-9223372036854775808");
    EXPECT_EQ(Decimal(std::numeric_limits<std::uint64_t>::max()).ToString(), "18446744073709551615");
    EXPECT_EQ(Decimal(std::int8_t{-128}).ToString(), "-128");
    EXPECT_EQ(Decimal::MaxValue.ToString(), Max);
    EXPECT_EQ(Decimal::MinValue.ToString(), "-" + Max);
}

struct ParseCase {
    const char* text;
    const char* expected; // the value's text, with its scale
};

class DecimalParse : public testing::TestWithParam<ParseCase> {};

TEST_P(DecimalParse, ReadsAndRoundsToTheNearestRepresentable) {
    EXPECT_EQ(Decimal::Parse(GetParam().text).ToString(), GetParam().expected) << GetParam().text;
}

// Trailing zeros in the text are kept as scale, while the sign of a zero is dropped. An exponent
// moves the scale: 1.5E-3 becomes 0.0015, and 1e2 is written out as 100 because the scale cannot
// go below zero. In units of the 28th place, 1.5 and 2.5 both round to 2, but 2.51 rounds to 3.
// Dropping a place can also carry, as when 29 nines turn into 10 with 27 places.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalParse,
    testing::Values(ParseCase{"0", "0"}, ParseCase{"-0", "0"}, ParseCase{"+12", "12"}, ParseCase{"1.50", "1.50"},
                    ParseCase{".5", "0.5"}, ParseCase{"5.", "5"}, ParseCase{"0.000", "0.000"}, ParseCase{"1e2", "100"},
                    ParseCase{"1.5E-3", "0.0015"}, ParseCase{"-2.5e+1", "-25"},
                    ParseCase{"79228162514264337593543950335", "79228162514264337593543950335"},
                    // 28 decimal places at most: ties go to the even neighbour
                    ParseCase{"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
                    ParseCase{"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
                    ParseCase{"0.000000000000000000000000000251", "0.0000000000000000000000000003"},
                    ParseCase{"1e-40", "0.0000000000000000000000000000"},
                    // 29 significant digits that do not fit 96 bits lose the last one
                    ParseCase{"9.9999999999999999999999999999", "10.000000000000000000000000000"},
                    ParseCase{"1.23456789012345678901234567890123456789012345", "1.2345678901234567890123456789"}));

TEST(DecimalTest, ParseRejectsMalformedTextAndOverflow) {
    // The whole text has to be a number: surrounding blanks, hexadecimal, a comma or an exponent
    // without digits are refused. TryParse reports the same failures as an empty optional.
    for (const char* text : {"", "-", ".", "1..2", "1e", "1e+", "abc", " 1", "1 ", "0x10", "1,5", "--1"}) {
        EXPECT_THROW(Decimal::Parse(text), std::invalid_argument) << '"' << text << '"';
        EXPECT_FALSE(Decimal::TryParse(text).has_value()) << '"' << text << '"';
    }
    // The first text is 2^96, one past the maximum. The last is a tie between an odd and an even
    // neighbour, so it rounds up to 2^96 and overflows too.
    for (const char* text :
         {"79228162514264337593543950336", "-79228162514264337593543950336", "1e29", "79228162514264337593543950335.5"}) {
        EXPECT_THROW(Decimal::Parse(text), OverflowError) << text;
        EXPECT_FALSE(Decimal::TryParse(text).has_value()) << text;
    }
    // Rounding down at the top of the range still fits.
    EXPECT_EQ(D("79228162514264337593543950335.4").ToString(), Max);
}

struct ArithmeticCase {
    char op;
    const char* a;
    const char* b;
    const char* expected;
};

class DecimalArithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(DecimalArithmetic, IsExactOrRoundedToNearestEven) {
    const auto& c = GetParam();
    const Decimal a = D(c.a), b = D(c.b);
    Decimal r;
    switch (c.op) {
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '*': r = a * b; break;
    // Division has no case of its own; a row with an unknown operator would be divided as well.
    default: r = a / b; break;
    }
    EXPECT_EQ(r.ToString(), c.expected) << c.a << ' ' << c.op << ' ' << c.b;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, DecimalArithmetic,
    testing::Values(ArithmeticCase{'+', "1.1", "2.20", "3.30"}, ArithmeticCase{'+', "-1.5", "1.5", "0.0"},
                    ArithmeticCase{'-', "1", "0.001", "0.999"}, ArithmeticCase{'-', "-2", "3", "-5"},
                    ArithmeticCase{'+', "0.1", "0.2", "0.3"},
                    // a sum whose exact coefficient does not fit loses decimal places, ties to even
                    ArithmeticCase{'+', "79228162514264337593543950334", "0.5", "79228162514264337593543950334"},
                    ArithmeticCase{'+', "79228162514264337593543950333", "0.5", "79228162514264337593543950334"},
                    ArithmeticCase{'+', "1", "0.0000000000000000000000000001", "1.0000000000000000000000000001"},
                    ArithmeticCase{'+', "10", "0.0000000000000000000000000001", "10.000000000000000000000000000"},
                    ArithmeticCase{'*', "1.5", "-2.0", "-3.00"}, ArithmeticCase{'*', "0", "-5", "0"},
                    ArithmeticCase{'*', "0.0000000000000001", "0.0000000000000001", "0.0000000000000000000000000000"},
                    ArithmeticCase{'*', "0.00000000000005", "0.0000000000000015", "0.0000000000000000000000000001"},
                    ArithmeticCase{'*', "1.1111111111111111111111111111", "9", "10.000000000000000000000000000"},
                    ArithmeticCase{'/', "1", "4", "0.25"}, ArithmeticCase{'/', "10.00", "2", "5.00"},
                    ArithmeticCase{'/', "1", "1.00", "1"}, ArithmeticCase{'/', "1", "3", "0.3333333333333333333333333333"},
                    ArithmeticCase{'/', "2", "3", "0.6666666666666666666666666667"},
                    ArithmeticCase{'/', "100", "3", "33.333333333333333333333333333"}, ArithmeticCase{'/', "-7", "2", "-3.5"},
                    ArithmeticCase{'/', "5", "0.001", "5000"}, ArithmeticCase{'/', "0", "7", "0"}));

TEST(DecimalTest, ResultsBeyondTheRangeOverflow) {
    const Decimal max = Decimal::MaxValue;
    EXPECT_THROW(max + 1, OverflowError);
    EXPECT_THROW(max + D("0.5"), OverflowError); // rounds up to 2^96
    EXPECT_THROW(Decimal::MinValue - 1, OverflowError);
    EXPECT_THROW(max * 2, OverflowError);
    EXPECT_THROW(max / D("0.5"), OverflowError);
    // The quotient 1e29 lies above the maximum of about 7.9e28, although both operands are in
    // range.
    EXPECT_THROW(D("1e28") / D("0.1"), OverflowError);
    // The exact product ends in .5 and its coefficient is too wide, so it loses that decimal place
    // instead of overflowing.
    EXPECT_NO_THROW(max * D("0.5"));
    EXPECT_EQ((max - max).ToString(), "0");
}

TEST(DecimalTest, DivisionByZeroIsReported) {
    EXPECT_THROW((void)(Decimal(1) / Decimal(0)), DivideByZeroError);
    // Zero over zero is reported the same way, and a zero divisor counts as zero at any scale.
    EXPECT_THROW((void)(Decimal(0) / D("0.000")), DivideByZeroError);
    try {
        (void)(Decimal(3) / Decimal(0));
        // Reached only if the division did not throw.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("division by zero"), std::string::npos);
    }
}

TEST(DecimalTest, ValuesCompareRegardlessOfScale) {
    EXPECT_EQ(D("1.0"), D("1.00"));
    EXPECT_EQ(D("-0.0"), Decimal(0));
    EXPECT_LT(D("-1"), D("-0.5"));
    // Both coefficients are 1 and only the scales differ, 28 against 27 places.
    EXPECT_LT(D("0.0000000000000000000000000001"), D("0.000000000000000000000000001"));
    // The same coefficient at scales 0 and 28. Bringing both to one scale needs far more than 96
    // bits, so the comparison must not overflow on the way.
    EXPECT_GT(Decimal::MaxValue, D("7.9228162514264337593543950335"));
    EXPECT_LT(D("7.9228162514264337593543950334"), D("7.9228162514264337593543950335"));
    EXPECT_LT(Decimal::MinValue, D("-7.9228162514264337593543950335"));
    EXPECT_LT(Decimal::MinValue, Decimal::MaxValue);
    EXPECT_EQ(-Decimal(0), Decimal(0));
    // Equality could not reveal a negative zero, so the sign is asked for directly.
    EXPECT_FALSE((-Decimal(0)).IsNegative());
}

TEST(DecimalTest, ConvertsToIntegersByTruncation) {
    EXPECT_EQ(static_cast<int>(D("-7.9")), -7);
    EXPECT_EQ(static_cast<std::uint8_t>(D("255.99")), 255);
    // The fraction is cut off before the range is checked: -0.5 becomes 0 and fits an unsigned
    // type, while -1 does not.
    EXPECT_EQ(static_cast<std::uint32_t>(D("-0.5")), 0u);
    EXPECT_EQ(static_cast<std::int64_t>(D("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW((void)static_cast<std::int8_t>(D("128")), OverflowError);
    EXPECT_THROW((void)static_cast<std::uint16_t>(D("-1")), OverflowError);
    EXPECT_THROW((void)static_cast<std::int64_t>(D("9223372036854775808")), OverflowError);
    EXPECT_THROW((void)static_cast<std::uint64_t>(Decimal::MaxValue), OverflowError);
}

TEST(DecimalTest, ConvertsFromAndToFloatingPoint) {
    // The double nearest to 0.1 is slightly larger than 0.1; the conversion gives the short
    // decimal text and not those extra binary digits. The float form has to do so at its own,
    // coarser precision.
    EXPECT_EQ(Decimal(0.1).ToString(), "0.1");
    EXPECT_EQ(Decimal(0.1f).ToString(), "0.1");
    EXPECT_EQ(Decimal(-2.5).ToString(), "-2.5");
    EXPECT_EQ(Decimal(1e20).ToString(), "100000000000000000000");
    // Too small for 28 places, so it rounds to zero but keeps the full scale.
    EXPECT_EQ(Decimal(1e-30).ToString(), "0.0000000000000000000000000000");
    EXPECT_EQ(Decimal(-0.0).ToString(), "0");
    EXPECT_THROW((void)Decimal(1e29), OverflowError);
    // Decimal has no NaN or infinity, so these raise the same error as a value that is too large.
    EXPECT_THROW((void)Decimal(std::nan("")), OverflowError);
    EXPECT_THROW((void)Decimal(std::numeric_limits<double>::infinity()), OverflowError);
    EXPECT_THROW((void)Decimal(-std::numeric_limits<float>::infinity()), OverflowError);

    EXPECT_EQ(static_cast<double>(D("0.1")), 0.1);
    EXPECT_EQ(static_cast<float>(D("0.1")), 0.1f);
    EXPECT_EQ(static_cast<double>(Decimal::MinValue), -79228162514264337593543950335.0);
    // Seventeen significant digits are enough to get the identical double back.
    EXPECT_EQ(static_cast<double>(D("1.8284271247461903")), 1.8284271247461903);
}

TEST(DecimalTest, PartsAndStreaming) {
    // The coefficient's low word comes first: 1 with 28 places is the smallest nonzero magnitude.
    const Decimal d = Decimal::FromParts(1, 0, 0, true, 28);
    EXPECT_EQ(d.ToString(), "-0.0000000000000000000000000001");
    // A sign, a leading digit, the point and 28 decimals make 31 characters.
    EXPECT_EQ(static_cast<int>(d.ToString().size()), Decimal::MaxTextLength); // the longest text
    EXPECT_EQ(Decimal::FromParts(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, true, 28).ToString(), "-7.9228162514264337593543950335");
    EXPECT_THROW(Decimal::FromParts(1, 0, 0, false, 29), std::invalid_argument);
    std::ostringstream out;
    out << D("-12.50");
    EXPECT_EQ(out.str(), "-12.50");
}

} // namespace
