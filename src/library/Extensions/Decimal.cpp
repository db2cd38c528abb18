/*
 * Does base-ten arithmetic on a 96-bit coefficient divided by a power of ten from 10^0 to 10^28,
 * with a separate sign. Addition, subtraction and multiplication compute exactly in 256 bits and
 * let Reduce round the result back into range or report overflow; division develops its quotient
 * digit by digit and rounds it first. Text is the bridge to and from float and double.
 * DecimalAccess holds the shared steps, and its Make is where a coefficient, scale and sign become
 * a value and zero loses its sign.
 */
#include "library/Extensions/Decimal.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <stdexcept>

namespace PlenkLibrary::Extensions {

// The 128-bit integer is a GCC and Clang extension; the __extension__ keyword keeps pedantic
// builds from warning about it.
__extension__ typedef unsigned __int128 UInt128;

namespace {

// 2^96 - 1, which is 79228162514264337593543950335, the bound quoted in the overflow messages.
constexpr UInt128 MaxCoefficient = (static_cast<UInt128>(1) << 96) - 1;

constexpr UInt128 Pow10(int n) {
    UInt128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// 10^0 .. 10^38 (10^38 is the largest power of ten below 2^128).
struct Powers {
    UInt128 value[39];
    constexpr Powers() : value{} {
        for (int i = 0; i < 39; ++i) value[i] = Pow10(i);
    }
};
// Built at compile time, so lookups cost no multiplication; an index must stay within 0..38.
constexpr Powers PowersOfTen{};

// An unsigned 256-bit number, four 64-bit limbs, least significant first: wide enough for a product
// of two 96-bit coefficients and for a coefficient aligned to 28 more decimal places.
struct UInt256 {
    std::uint64_t limb[4] = {0, 0, 0, 0};

    static UInt256 From(UInt128 v) {
        UInt256 r;
        r.limb[0] = static_cast<std::uint64_t>(v);
        r.limb[1] = static_cast<std::uint64_t>(v >> 64);
        return r;
    }

    // Schoolbook multiplication on 64-bit halves. The four partial products each fit 128 bits, and
    // the middle sums add at most three 64-bit values plus a carry, so no step can overflow.
    static UInt256 Multiply(UInt128 a, UInt128 b) {
        const UInt128 mask = ~std::uint64_t{0};
        const UInt128 a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
        const UInt128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        UInt256 r;
        r.limb[0] = static_cast<std::uint64_t>(p00);
        UInt128 mid = (p00 >> 64) + (p01 & mask) + (p10 & mask);
        r.limb[1] = static_cast<std::uint64_t>(mid);
        UInt128 upper = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + (p11 & mask);
        r.limb[2] = static_cast<std::uint64_t>(upper);
        r.limb[3] = static_cast<std::uint64_t>((upper >> 64) + (p11 >> 64));
        return r;
    }

    // True below 2^96: the upper two limbs are empty and the second uses only its low 32 bits.
    bool FitsCoefficient() const { return limb[3] == 0 && limb[2] == 0 && (limb[1] >> 32) == 0; }
    UInt128 Low128() const { return (static_cast<UInt128>(limb[1]) << 64) | limb[0]; }
    bool IsOdd() const { return (limb[0] & 1) != 0; }

    friend UInt256 operator+(const UInt256& a, const UInt256& b) {
        UInt256 r;
        std::uint64_t carry = 0;
        for (int i = 0; i < 4; ++i) {
            const UInt128 s = static_cast<UInt128>(a.limb[i]) + b.limb[i] + carry;
            r.limb[i] = static_cast<std::uint64_t>(s);
            carry = static_cast<std::uint64_t>(s >> 64);
        }
        return r;
    }
    // a - b for a >= b.
    friend UInt256 operator-(const UInt256& a, const UInt256& b) {
        UInt256 r;
        std::uint64_t borrow = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint64_t bi = b.limb[i] + borrow;
            // Adding the borrow can wrap bi to 0 when the limb of b is all ones; the first test
            // catches that, the second an ordinary shortfall.
            const bool under = bi < b.limb[i] || a.limb[i] < bi;
            r.limb[i] = a.limb[i] - bi;
            borrow = under ? 1 : 0;
        }
        return r;
    }
    static int Order(const UInt256& a, const UInt256& b) {
        // Starts at the most significant limb, since the first difference found there decides the
        // order.
        for (int i = 3; i >= 0; --i) {
            if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
        }
        return 0;
    }
    // Divides by 10 in place and returns the remainder.
    int DivideBy10() {
        UInt128 rem = 0;
        for (int i = 3; i >= 0; --i) {
            // rem is below 10, so cur is below 10 * 2^64 and its quotient fits one limb.
            const UInt128 cur = (rem << 64) | limb[i];
            limb[i] = static_cast<std::uint64_t>(cur / 10);
            rem = cur % 10;
        }
        return static_cast<int>(rem);
    }
};

std::string OverflowMessage(const char* what) {
    return std::string("decimal overflow in ") + what +
        ": the result is outside the decimal range -79228162514264337593543950335 .. "
        "79228162514264337593543950335";
}

// Keeps malformed and out-of-range text apart, so that Decimal::Parse can throw a different
// exception for each.
enum class ParseStatus { Ok, Invalid, Overflow };

} // namespace

// Reaches the private parts of Decimal for the helpers here, which keeps the 128-bit and 256-bit
// types inside this source file.
struct DecimalAccess {
    static UInt128 Coefficient(const Decimal& d) { return (static_cast<UInt128>(d.high) << 64) | d.low; }

    // coefficient <= MaxCoefficient, 0 <= scale <= 28.
    static Decimal Make(UInt128 coefficient, int scale, bool negative) {
        // Zero is never stored as negative, so a result such as -1 + 1 prints without a minus
        // sign.
        return Decimal(static_cast<std::uint64_t>(coefficient), static_cast<std::uint32_t>(coefficient >> 64),
                       static_cast<std::uint8_t>(scale), negative && coefficient != 0);
    }

    // Brings value / 10^scale into range: drops decimal places (rounding to nearest, ties to even)
    // while the coefficient exceeds 96 bits or the scale exceeds 28. lastDigit and sticky describe
    // digits already dropped below value (the first of them, and whether any later one is nonzero).
    // Returns false when the integer part alone does not fit.
    static bool Reduce(UInt256 value, int scale, bool negative, int lastDigit, bool sticky, Decimal& out) {
        for (;;) {
            while (!value.FitsCoefficient() || scale > Decimal::MaxScale) {
                // With no decimal places left, dropping another digit would change the magnitude,
                // so this is a true overflow.
                if (scale == 0) return false;
                // The digit dropped before moves into sticky as the next one takes its place.
                // Dropping two digits of 251 leaves 2 with lastDigit 5 and sticky set, so it
                // rounds to 3 and is not mistaken for a tie.
                sticky = sticky || lastDigit != 0;
                lastDigit = value.DivideBy10();
                --scale;
            }
            // A tie goes to the even neighbour: 25 less one digit becomes 2, while 35 becomes 4.
            const bool up = lastDigit > 5 || (lastDigit == 5 && (sticky || value.IsOdd()));
            if (!up) break;
            value = value + UInt256::From(1);
            // The rounding is now used up. Both are cleared because adding 1 may carry the
            // coefficient to 2^96, and the next pass must then drop a digit without counting the
            // old ones again.
            lastDigit = 0;
            sticky = false;
            if (value.FitsCoefficient()) break;
        }
        out = Make(value.Low128(), scale, negative);
        return true;
    }

    static Decimal ReduceOrThrow(UInt256 value, int scale, bool negative, const char* what) {
        Decimal out;
        if (!Reduce(value, scale, negative, 0, false, out)) throw OverflowError(OverflowMessage(what));
        return out;
    }

    static ParseStatus Parse(std::string_view text, Decimal& out) {
        std::size_t i = 0;
        const std::size_t n = text.size();
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        // Up to 38 significant digits are kept exactly; the rest only steer the rounding.
        constexpr UInt128 keepLimit = PowersOfTen.value[37];
        // The number read is mantissa * 10^exponent; lastDigit and sticky describe what follows
        // the kept digits.
        UInt128 mantissa = 0;
        long long exponent = 0;
        int lastDigit = 0;
        bool dropped = false, sticky = false, anyDigit = false;
        auto push = [&](int d, bool fraction) {
            anyDigit = true;
            // Leading zeros use up none of the 38 digits, but those after the point still shift
            // the scale: 0.05 ends as mantissa 5 with exponent -2.
            if (mantissa == 0 && d == 0) {
                if (fraction) --exponent;
                return;
            }
            if (mantissa < keepLimit) {
                mantissa = mantissa * 10 + static_cast<unsigned>(d);
                if (fraction) --exponent;
            } else {
                // A dropped integer digit still multiplies the value by ten; a dropped fraction
                // digit has no effect on the exponent.
                if (!fraction) ++exponent;
                if (!dropped) {
                    lastDigit = d;
                    dropped = true;
                } else if (d != 0) {
                    sticky = true;
                }
            }
        };
        while (i < n && text[i] >= '0' && text[i] <= '9') push(text[i++] - '0', false);
        if (i < n && text[i] == '.') {
            ++i;
            while (i < n && text[i] >= '0' && text[i] <= '9') push(text[i++] - '0', true);
        }
        if (!anyDigit) return ParseStatus::Invalid;
        if (i < n && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            bool expNegative = false;
            if (i < n && (text[i] == '+' || text[i] == '-')) {
                expNegative = text[i] == '-';
                ++i;
            }
            if (i >= n || text[i] < '0' || text[i] > '9') return ParseStatus::Invalid;
            long long e = 0;
            while (i < n && text[i] >= '0' && text[i] <= '9') {
                // Growth stops once e reaches a million, so a very long exponent cannot overflow;
                // its remaining digits are still consumed.
                if (e < 1000000) e = e * 10 + (text[i] - '0');
                ++i;
            }
            exponent += expNegative ? -e : e;
        }
        if (i != n) return ParseStatus::Invalid;

        // Zero keeps its decimal places up to 28, so 0.00 has scale 2, and a huge exponent on it
        // is no overflow.
        if (mantissa == 0) {
            const long long s = -exponent;
            out = Make(0, static_cast<int>(s < 0 ? 0 : (s > Decimal::MaxScale ? Decimal::MaxScale : s)), false);
            return ParseStatus::Ok;
        }
        if (exponent > 0) {
            // The mantissa is at least 1 here, and 10^29 already exceeds the largest coefficient.
            if (exponent > Decimal::MaxScale) return ParseStatus::Overflow;
            // A mantissa below 10^38 times at most 10^28 stays below 10^66, well within 256 bits.
            const UInt256 value = UInt256::Multiply(mantissa, PowersOfTen.value[exponent]);
            return Reduce(value, 0, negative, lastDigit, sticky, out) ? ParseStatus::Ok : ParseStatus::Overflow;
        }
        const long long scale = -exponent;
        // The mantissa is below 10^38, so from scale 69 on the value is below 10^-31. Returning
        // early also keeps the narrowing to int and the digit loop in Reduce bounded.
        if (scale > Decimal::MaxScale + 40) { // below half of the smallest step: rounds to zero
            out = Make(0, Decimal::MaxScale, false);
            return ParseStatus::Ok;
        }
        return Reduce(UInt256::From(mantissa), static_cast<int>(scale), negative, lastDigit, sticky, out) ? ParseStatus::Ok
                                                                                                          : ParseStatus::Overflow;
    }

    static Decimal FromFloatingText(const char* begin, const char* end) {
        Decimal out;
        if (Parse(std::string_view(begin, static_cast<std::size_t>(end - begin)), out) != ParseStatus::Ok) {
            throw OverflowError("the number " + std::string(begin, end) +
                                " is outside the decimal range -79228162514264337593543950335 .. "
                                "79228162514264337593543950335");
        }
        return out;
    }
};

namespace {
std::string NonFiniteMessage(double value) {
    return std::string("cannot convert ") + (std::isnan(value) ? "NaN" : (value > 0 ? "+infinity" : "-infinity")) + " to a decimal";
}
} // namespace

Decimal::Decimal(double value) {
    if (!std::isfinite(value)) throw OverflowError(NonFiniteMessage(value));
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 becomes exactly 0.1 and not its long binary expansion.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    *this = DecimalAccess::FromFloatingText(buffer, result.ptr);
}

Decimal::Decimal(float value) {
    if (!std::isfinite(value)) throw OverflowError(NonFiniteMessage(value));
    char buffer[64];
    // Formats the float itself; widened to double first, 0.1f would become 0.10000000149011612.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    *this = DecimalAccess::FromFloatingText(buffer, result.ptr);
}

Decimal Decimal::FromParts(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi, bool negative, int scale) {
    if (scale < 0 || scale > MaxScale) {
        throw std::invalid_argument("decimal scale " + std::to_string(scale) + " is outside 0..28");
    }
    // Three 32-bit parts fill exactly 96 bits, so every combination is in range and only the scale
    // needs a check.
    const UInt128 c = (static_cast<UInt128>(hi) << 64) | (static_cast<UInt128>(mid) << 32) | lo;
    return DecimalAccess::Make(c, scale, negative);
}

Decimal Decimal::Parse(std::string_view text) {
    Decimal out;
    switch (DecimalAccess::Parse(text, out)) {
    case ParseStatus::Ok: return out;
    case ParseStatus::Overflow:
        throw OverflowError("the number \"" + std::string(text) +
                            "\" is outside the decimal range -79228162514264337593543950335 .. "
                            "79228162514264337593543950335");
    case ParseStatus::Invalid: break;
    }
    throw std::invalid_argument("\"" + std::string(text) + "\" is not a decimal number");
}

// Malformed and out-of-range text both give an empty result, unlike Parse, which tells them apart.
std::optional<Decimal> Decimal::TryParse(std::string_view text) noexcept {
    Decimal out;
    if (DecimalAccess::Parse(text, out) != ParseStatus::Ok) return std::nullopt;
    return out;
}

// Writes at most 31 characters (sign, 29 digits and point), adds no terminator and returns the
// length. Trailing zeros are kept, so 1.50 stays 1.50.
int Decimal::Format(char* buffer) const noexcept {
    char digits[40];
    int count = 0;
    UInt128 c = DecimalAccess::Coefficient(*this);
    // Digits come out lowest first; the do loop makes zero yield one digit. For coefficient 5 at
    // scale 2 the padding adds two zeros, and the reversed output reads 0.05.
    do {
        digits[count++] = static_cast<char>('0' + static_cast<int>(c % 10));
        c /= 10;
    } while (c != 0);
    while (count <= scale) digits[count++] = '0'; // at least one digit before the point
    int pos = 0;
    if (negative) buffer[pos++] = '-';
    for (int i = count - 1; i >= 0; --i) {
        buffer[pos++] = digits[i];
        if (i == scale && scale > 0) buffer[pos++] = '.';
    }
    return pos;
}

std::string Decimal::ToString() const {
    char buffer[MaxTextLength];
    return std::string(buffer, static_cast<std::size_t>(Format(buffer)));
}

// Reading the decimal text back rounds once, to the nearest double; dividing the coefficient by a
// power of ten in floating point could round several times.
Decimal::operator double() const noexcept {
    char buffer[MaxTextLength];
    const int n = Format(buffer);
    double value = 0;
    std::from_chars(buffer, buffer + n, value);
    return value;
}

// Reads the text straight into a float, since going through double could round twice.
Decimal::operator float() const noexcept {
    char buffer[MaxTextLength];
    const int n = Format(buffer);
    float value = 0;
    std::from_chars(buffer, buffer + n, value);
    return value;
}

// Truncates toward zero and reports the sign separately: -2.9 gives 2 with isNegative set, and
// -0.5 gives 0 with it set too. Above 64 bits it throws before isNegative is written.
std::uint64_t Decimal::IntegerMagnitude(bool& isNegative) const {
    const UInt128 whole = DecimalAccess::Coefficient(*this) / PowersOfTen.value[scale];
    if (whole > ~std::uint64_t{0}) ThrowIntegerOverflow();
    isNegative = negative;
    return static_cast<std::uint64_t>(whole);
}

void Decimal::ThrowIntegerOverflow() {
    throw OverflowError("the decimal's integer part does not fit the requested integer type");
}

int Decimal::Compare(const Decimal& a, const Decimal& b) noexcept {
    // Zeros are equal whatever their scale or sign.
    const bool az = a.IsZero(), bz = b.IsZero();
    if (az && bz) return 0;
    const bool an = a.negative && !az, bn = b.negative && !bz;
    if (an != bn) return an ? -1 : 1;
    // Both sides are brought to the larger scale before comparing: 1.5 against 1.50 becomes 150
    // against 150. A 96-bit coefficient times at most 10^28 needs fewer than 192 bits.
    const int s = a.scale > b.scale ? a.scale : b.scale;
    const UInt256 ma = UInt256::Multiply(DecimalAccess::Coefficient(a), PowersOfTen.value[s - a.scale]);
    const UInt256 mb = UInt256::Multiply(DecimalAccess::Coefficient(b), PowersOfTen.value[s - b.scale]);
    const int c = UInt256::Order(ma, mb);
    // For two negatives the larger magnitude is the smaller number.
    return an ? -c : c;
}

Decimal Decimal::Add(const Decimal& a, const Decimal& b, bool subtract) {
    // Subtraction is addition with the sign of b flipped, so the cases below serve both.
    const bool bNegative = b.negative != subtract;
    const int s = a.scale > b.scale ? a.scale : b.scale;
    const UInt256 ma = UInt256::Multiply(DecimalAccess::Coefficient(a), PowersOfTen.value[s - a.scale]);
    const UInt256 mb = UInt256::Multiply(DecimalAccess::Coefficient(b), PowersOfTen.value[s - b.scale]);
    const char* what = subtract ? "subtraction" : "addition";
    if (a.negative == bNegative) return DecimalAccess::ReduceOrThrow(ma + mb, s, a.negative, what);
    // UInt256 has no sign, so the smaller magnitude is taken from the larger, whose sign the
    // result gets. For 1.5 - 2.25 the aligned values are 150 and 225, giving 75 at scale 2 and the
    // sign of -b: -0.75.
    if (UInt256::Order(ma, mb) >= 0) return DecimalAccess::ReduceOrThrow(ma - mb, s, a.negative, what);
    return DecimalAccess::ReduceOrThrow(mb - ma, s, bNegative, what);
}

Decimal Decimal::Multiply(const Decimal& a, const Decimal& b) {
    // The scales add up, to 56 at most, and Reduce cuts them back to 28: 0.5 * 0.50 is 250 at
    // scale 3, or 0.250.
    const UInt256 product = UInt256::Multiply(DecimalAccess::Coefficient(a), DecimalAccess::Coefficient(b));
    return DecimalAccess::ReduceOrThrow(product, a.scale + b.scale, a.negative != b.negative, "multiplication");
}

Decimal Decimal::Divide(const Decimal& a, const Decimal& b) {
    const UInt128 divisor = DecimalAccess::Coefficient(b);
    if (divisor == 0) throw DivideByZeroError("decimal division by zero: " + a.ToString() + " / " + b.ToString());
    const bool negative = a.negative != b.negative;
    const UInt128 dividend = DecimalAccess::Coefficient(a);
    // Long division on the coefficients, with q as the digits so far, r as the remainder and s as
    // the scale of q.
    UInt128 q = dividend / divisor;
    UInt128 r = dividend % divisor;
    int s = a.scale - b.scale;
    // A negative scale means the quotient still needs that many integer digits.
    while (s < 0) {
        // For 6 / 0.25 this starts with q 0, r 6 and s -2; two rounds give q 2 then 24, with s at
        // 0. As r is below the divisor, r * 10 stays far below 2^128.
        r *= 10;
        q = q * 10 + r / divisor;
        r %= divisor;
        ++s;
        if (q > MaxCoefficient) throw OverflowError(OverflowMessage("division"));
    }
    // Then as many decimal places as fit.
    while (r != 0 && s < MaxScale) {
        const UInt128 r10 = r * 10;
        const UInt128 next = q * 10 + r10 / divisor;
        // Another digit would pass 96 bits, so q keeps its present scale and the remainder is left
        // for rounding. An exact quotient ends earlier: 1 / 8 stops at 125 with scale 3.
        if (next > MaxCoefficient) break;
        q = next;
        r = r10 % divisor;
        ++s;
    }
    if (r != 0) {
        // Twice the remainder against the divisor tells whether the rest is above, at or below one
        // half; a tie goes to the even quotient.
        const UInt128 twice = r * 2;
        if (twice > divisor || (twice == divisor && (q & 1) != 0)) ++q;
    }
    // Rounding up may have carried q to 2^96; Reduce then gives up one decimal place, or the call
    // throws when there is none.
    return DecimalAccess::ReduceOrThrow(UInt256::From(q), s, negative, "division");
}

std::ostream& operator<<(std::ostream& out, const Decimal& value) {
    char buffer[Decimal::MaxTextLength];
    // write is unformatted output, so a width or fill set on the stream is not applied to the
    // number.
    return out.write(buffer, value.Format(buffer));
}

} // namespace PlenkLibrary::Extensions
