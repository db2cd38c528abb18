#pragma once
// A 128-bit decimal number: a 96-bit unsigned coefficient, a sign and a power-of-ten scale
// 0..28, so the value is (-1)^sign * coefficient / 10^scale. Sums, differences, products and
// quotients are exact when they fit and are otherwise rounded to the nearest representable value
// (ties to even); a result whose integer part does not fit 96 bits raises OverflowError, a division
// by zero raises DivideByZeroError. Trailing zeros are kept (1.50 stays 1.50), zero is never
// negative, and values that differ only in trailing zeros compare equal.
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "library/Extensions/DivideByZeroError.h"
#include "library/Extensions/OverflowError.h"

namespace PlenkLibrary::Extensions {

// The integer types a decimal converts from and to: every standard integer type except bool and
// the character types.
template <class T>
concept DecimalInteger = std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool> && !std::same_as<std::remove_cv_t<T>, char> &&
    !std::same_as<std::remove_cv_t<T>, wchar_t> && !std::same_as<std::remove_cv_t<T>, char8_t> &&
    !std::same_as<std::remove_cv_t<T>, char16_t> && !std::same_as<std::remove_cv_t<T>, char32_t>;

class Decimal {
public:
    static constexpr int MaxScale = 28;

    static const Decimal Zero;
    static const Decimal One;
    static const Decimal MinusOne;
    static const Decimal MaxValue; //  79228162514264337593543950335
    static const Decimal MinValue; // -79228162514264337593543950335

    constexpr Decimal() = default;

    // Every integer converts exactly (and implicitly, as integers widen).
    template <DecimalInteger T> constexpr Decimal(T value) // NOLINT(google-explicit-constructor)
    {
        if constexpr (std::is_signed_v<T>) {
            if (value < 0) {
                negative = true;
                low = std::uint64_t{0} - static_cast<std::uint64_t>(value);
                return;
            }
        }
        low = static_cast<std::uint64_t>(value);
    }

    // The nearest decimal to the shortest text that reads back as the same double (0.1 becomes
    // exactly 0.1), rounded to 28 decimal places. NaN, infinities and magnitudes beyond MaxValue
    // raise OverflowError.
    explicit Decimal(double value);
    explicit Decimal(float value);

    // value = (-1)^negative * (high:mid:low) / 10^scale; a scale outside 0..28 is an argument error.
    static Decimal FromParts(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi, bool negative, int scale);

    // Reads "[+|-]digits[.digits][(e|E)[+|-]digits]" (at least one digit in the number part, no
    // spaces, '.' as the decimal point). Text that does not have this form raises
    // std::invalid_argument; a value beyond the decimal range raises OverflowError. Digits beyond
    // what the type holds are rounded to nearest, ties to even.
    static Decimal Parse(std::string_view text);
    // As Parse, but gives nothing instead of raising.
    static std::optional<Decimal> TryParse(std::string_view text) noexcept;

    // The value with its scale: "-1.50", "0.0001", "79228162514264337593543950335".
    std::string ToString() const;
    // Writes the same text into buffer (at least MaxTextLength characters; no terminator) and
    // returns the number of characters written.
    static constexpr int MaxTextLength = 31;
    int Format(char* buffer) const noexcept;

    // The nearest double / float.
    explicit operator double() const noexcept;
    explicit operator float() const noexcept;
    double ToDouble() const noexcept { return static_cast<double>(*this); }

    // The integer part (truncated toward zero); OverflowError when it does not fit T.
    template <DecimalInteger T> explicit operator T() const { return ToInteger<T>(); }
    template <DecimalInteger T> T ToInteger() const {
        bool neg = false;
        const std::uint64_t magnitude = IntegerMagnitude(neg); // raises when beyond 64 bits
        using Limits = std::numeric_limits<T>;
        if (!neg) {
            if (magnitude > static_cast<std::uint64_t>(Limits::max())) ThrowIntegerOverflow();
            return static_cast<T>(magnitude);
        }
        if constexpr (std::is_signed_v<T>) {
            const std::uint64_t limit = std::uint64_t{0} - static_cast<std::uint64_t>(Limits::min());
            if (magnitude > limit) ThrowIntegerOverflow();
            return static_cast<T>(std::uint64_t{0} - magnitude);
        } else {
            if (magnitude != 0) ThrowIntegerOverflow();
            return 0;
        }
    }

    constexpr int Scale() const noexcept { return scale; }
    constexpr bool IsNegative() const noexcept { return negative; }
    constexpr bool IsZero() const noexcept { return low == 0 && high == 0; }
    // The coefficient's three 32-bit words, least significant first.
    constexpr std::uint32_t Low() const noexcept { return static_cast<std::uint32_t>(low); }
    constexpr std::uint32_t Mid() const noexcept { return static_cast<std::uint32_t>(low >> 32); }
    constexpr std::uint32_t High() const noexcept { return high; }

    constexpr Decimal operator+() const noexcept { return *this; }
    constexpr Decimal operator-() const noexcept {
        Decimal d = *this;
        d.negative = !d.IsZero() && !negative;
        return d;
    }
    constexpr Decimal Abs() const noexcept {
        Decimal d = *this;
        d.negative = false;
        return d;
    }

    friend Decimal operator+(const Decimal& a, const Decimal& b) { return Add(a, b, false); }
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return Add(a, b, true); }
    friend Decimal operator*(const Decimal& a, const Decimal& b) { return Multiply(a, b); }
    friend Decimal operator/(const Decimal& a, const Decimal& b) { return Divide(a, b); }
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    Decimal& operator/=(const Decimal& other) { return *this = *this / other; }

    friend bool operator==(const Decimal& a, const Decimal& b) noexcept { return Compare(a, b) == 0; }
    friend std::weak_ordering operator<=>(const Decimal& a, const Decimal& b) noexcept {
        const int c = Compare(a, b);
        return c < 0 ? std::weak_ordering::less : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    }

    // -1, 0 or +1.
    static int Compare(const Decimal& a, const Decimal& b) noexcept;

    friend std::ostream& operator<<(std::ostream& out, const Decimal& value);

private:
    static Decimal Add(const Decimal& a, const Decimal& b, bool subtract);
    static Decimal Multiply(const Decimal& a, const Decimal& b);
    static Decimal Divide(const Decimal& a, const Decimal& b);
    std::uint64_t IntegerMagnitude(bool& isNegative) const;
    [[noreturn]] static void ThrowIntegerOverflow();

    constexpr Decimal(std::uint64_t lowBits, std::uint32_t highBits, std::uint8_t scaleValue, bool neg)
        : low(lowBits), high(highBits), scale(scaleValue), negative(neg) {}

    std::uint64_t low = 0; // coefficient bits 0..63
    std::uint32_t high = 0; // coefficient bits 64..95
    std::uint8_t scale = 0;
    bool negative = false;

    friend struct DecimalAccess; // the arithmetic kernels in Decimal.cpp
};

inline constexpr Decimal Decimal::Zero{};
inline constexpr Decimal Decimal::One{1};
inline constexpr Decimal Decimal::MinusOne{-1};
inline constexpr Decimal Decimal::MaxValue{~std::uint64_t{0}, ~std::uint32_t{0}, 0, false};
inline constexpr Decimal Decimal::MinValue{~std::uint64_t{0}, ~std::uint32_t{0}, 0, true};

} // namespace PlenkLibrary::Extensions
