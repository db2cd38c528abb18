#pragma once
// Numeric families over every number type: the signed and unsigned 8-, 16-, 32- and 64-bit
// integers, float, double and the 128-bit Decimal. The first argument picks the form; the other
// arguments convert to its type, so MathExt::Limit(speed, 0, 1) is the float form when speed is a
// float.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <type_traits>
#include <vector>

#include "library/Extensions/Decimal.h"

namespace PlenkLibrary::Extensions {

template <class T>
concept IntegerNumber = DecimalInteger<T>;
template <class T>
concept FloatingNumber = std::same_as<T, float> || std::same_as<T, double>;
template <class T>
concept NumberType = IntegerNumber<T> || FloatingNumber<T> || std::same_as<T, Decimal>;
template <class T>
concept SignedNumber = (IntegerNumber<T> && std::is_signed_v<T>) || FloatingNumber<T> || std::same_as<T, Decimal>;

struct MathExt {
private:
    template <class T> using Same = std::type_identity_t<T>;
    template <class T> struct IsOptional : std::false_type {};
    template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
    // Scalar Normalize: the integer forms take float bounds.
    template <class T> using ScalarBound = std::conditional_t<IntegerNumber<T>, float, T>;
    // Array Normalize: float arrays stay float, decimal arrays decimal, all others compute in double.
    template <class T> using ArrayBound =
        std::conditional_t<std::same_as<T, float>, float, std::conditional_t<std::same_as<T, Decimal>, Decimal, double>>;

public:
    // 2^value - 1. Integers give double (8/16-bit and signed 32-bit as an exact power of two, so the
    // signed byte -1 gives -0.5), float gives float, double double, Decimal Decimal (OverflowError
    // when the result leaves the decimal range).
    template <NumberType T> static auto Exponential(T value) {
        if constexpr (std::same_as<T, Decimal>) {
            return ExponentialOf(value);
        } else if constexpr (std::same_as<T, float>) {
            return static_cast<float>(std::exp2(static_cast<double>(value)) - 1.0);
        } else if constexpr (std::same_as<T, double>) {
            return std::exp2(value) - 1.0;
        } else if constexpr (sizeof(T) <= 2 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
            return std::ldexp(1.0, static_cast<int>(value)) - 1.0;
        } else {
            return std::exp2(static_cast<double>(value)) - 1.0;
        }
    }

    // 1 - value. Integers wrap and keep the type's low bits (the byte 2 gives 255, the signed byte
    // -128 gives -127); Decimal is exact and raises OverflowError beyond its range.
    template <NumberType T> static T Flip(T value) {
        if constexpr (IntegerNumber<T>) {
            using U = std::make_unsigned_t<T>;
            return static_cast<T>(static_cast<U>(U{1} - static_cast<U>(value)));
        } else if constexpr (FloatingNumber<T>) {
            return T{1} - value;
        } else {
            return Decimal::One - value;
        }
    }

    // min + max - value: the reflection of value inside [min, max]. Integers wrap as above; float
    // and double add min and max first; Decimal is exact, raising OverflowError only when the result
    // itself leaves the decimal range.
    template <NumberType T> static T Flip(T value, Same<T> min, Same<T> max) {
        if constexpr (IntegerNumber<T>) {
            using U = std::make_unsigned_t<T>;
            return static_cast<T>(static_cast<U>(static_cast<U>(static_cast<U>(min) + static_cast<U>(max)) - static_cast<U>(value)));
        } else if constexpr (FloatingNumber<T>) {
            return (min + max) - value;
        } else {
            return FlipOf(value, min, max);
        }
    }

    // minimum <= value < maximum; false when anything is NaN.
    template <NumberType T> static bool IsWithin(T value, Same<T> minimum, Same<T> maximum) {
        return minimum <= value && value < maximum;
    }

    // As above, with an absent bound leaving its side open; false when value is absent or NaN.
    template <NumberType T> static bool IsWithin(const std::optional<T>& value, const Same<std::optional<T>>& minimum,
                                                 const Same<std::optional<T>>& maximum) {
        if (!value) return false;
        if constexpr (FloatingNumber<T>) {
            if (std::isnan(*value)) return false;
        }
        return (!minimum || *minimum <= *value) && (!maximum || *value < *maximum);
    }

    // Any other ordered type: value compares at or above minimum and below maximum.
    template <class T>
    requires(!NumberType<T> && !IsOptional<T>::value && !std::is_pointer_v<T> &&
             std::three_way_comparable<T>) static bool IsWithin(const T& value, const Same<T>& minimum, const Same<T>& maximum) {
        return (value <=> minimum) >= 0 && (value <=> maximum) < 0;
    }

    // The smaller of (the larger of value and minimum) and maximum, so maximum wins when
    // minimum > maximum. For float and double a NaN argument gives NaN.
    template <NumberType T> static T Limit(T value, Same<T> minimum, Same<T> maximum) {
        if constexpr (FloatingNumber<T>) {
            if (std::isnan(value) || std::isnan(minimum) || std::isnan(maximum)) {
                return std::numeric_limits<T>::quiet_NaN();
            }
        }
        const T larger = value > minimum ? value : minimum;
        return larger < maximum ? larger : maximum;
    }

    // Limits the magnitude of value to |limit| and keeps its sign (-0.0 counts as non-negative).
    // A limit with no positive counterpart (the type's most negative integer) raises OverflowError.
    template <SignedNumber T> static T LimitAbs(T value, Same<T> limit) {
        T bound;
        bool negative;
        if constexpr (IntegerNumber<T>) {
            if (limit == std::numeric_limits<T>::min()) ThrowLimitAbsOverflow(limit, sizeof(T) * 8);
            bound = static_cast<T>(limit < 0 ? -limit : limit);
            negative = value < 0;
        } else if constexpr (FloatingNumber<T>) {
            bound = std::fabs(limit);
            negative = value < 0 || std::isnan(value);
        } else {
            bound = limit.Abs();
            negative = value.IsNegative();
        }
        return negative ? Limit<T>(value, -bound, T{0}) : Limit<T>(value, T{0}, bound);
    }

    // Maps [currentMinimum, currentMaximum] linearly onto [newMinumum, newMaximum], anchored at the
    // maximum: (value - currentMaximum) * ((newMaximum - newMinumum) / (currentMaximum -
    // currentMinimum)) + newMaximum. Integer values take float bounds, compute in single precision
    // and return double; float, double and Decimal compute and return their own type. Equal current
    // bounds raise DivideByZeroError for Decimal and give infinities or NaN otherwise.
    template <NumberType T> static auto Normalize(T value, Same<ScalarBound<T>> currentMinimum, Same<ScalarBound<T>> currentMaximum,
                                                  Same<ScalarBound<T>> newMinumum, Same<ScalarBound<T>> newMaximum) {
        if constexpr (IntegerNumber<T>) {
            float v;
            if constexpr (std::is_unsigned_v<T> && sizeof(T) >= 4) {
                v = static_cast<float>(static_cast<double>(value));
            } else {
                v = static_cast<float>(value);
            }
            const float ratio = (newMaximum - newMinumum) / (currentMaximum - currentMinimum);
            const float result = (v - currentMaximum) * ratio + newMaximum;
            return static_cast<double>(result);
        } else if constexpr (FloatingNumber<T>) {
            const T ratio = (newMaximum - newMinumum) / (currentMaximum - currentMinimum);
            return static_cast<T>((value - currentMaximum) * ratio + newMaximum);
        } else {
            return NormalizeOf(value, currentMinimum, currentMaximum, newMinumum, newMaximum);
        }
    }

    // The array form: a new array of the same length, each element mapped as above with the ratio
    // computed once. Integer and double arrays give double arrays, float arrays float arrays,
    // Decimal arrays Decimal arrays.
    template <std::ranges::input_range R>
    requires std::ranges::sized_range<R> && NumberType<std::ranges::range_value_t<R>>
    static std::vector<ArrayBound<std::ranges::range_value_t<R>>>
    Normalize(const R& values, Same<ArrayBound<std::ranges::range_value_t<R>>> minimum,
              Same<ArrayBound<std::ranges::range_value_t<R>>> maximum, Same<ArrayBound<std::ranges::range_value_t<R>>> newMinumum,
              Same<ArrayBound<std::ranges::range_value_t<R>>> newMaximum) {
        using B = ArrayBound<std::ranges::range_value_t<R>>;
        B ratio;
        if constexpr (std::same_as<B, Decimal>) {
            ratio = RatioOf(minimum, maximum, newMinumum, newMaximum);
        } else {
            ratio = (newMaximum - newMinumum) / (maximum - minimum);
        }
        std::vector<B> result;
        result.reserve(static_cast<std::size_t>(std::ranges::size(values)));
        for (const auto& value : values) result.push_back((static_cast<B>(value) - maximum) * ratio + newMaximum);
        return result;
    }

    // +1 when value >= 0 (zero and -0.0 included), -1 otherwise (NaN included).
    template <SignedNumber T> static int Sign(T value) {
        if constexpr (std::same_as<T, Decimal>) {
            return value.IsNegative() ? -1 : 1;
        } else {
            return value >= T{0} ? 1 : -1;
        }
    }

private:
    static Decimal ExponentialOf(const Decimal& value);
    static Decimal FlipOf(const Decimal& value, const Decimal& min, const Decimal& max);
    static Decimal NormalizeOf(const Decimal& value, const Decimal& currentMinimum, const Decimal& currentMaximum,
                               const Decimal& newMinumum, const Decimal& newMaximum);
    static Decimal RatioOf(const Decimal& currentMinimum, const Decimal& currentMaximum, const Decimal& newMinumum,
                           const Decimal& newMaximum);
    [[noreturn]] static void ThrowLimitAbsOverflow(long long limit, std::size_t bits);
};

} // namespace PlenkLibrary::Extensions
