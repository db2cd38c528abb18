#include "library/Extensions/MathExt.h"

#include <string>

namespace PlenkLibrary::Extensions {

Decimal MathExt::ExponentialOf(const Decimal& value) {
    const double result = std::exp2(static_cast<double>(value)) - 1.0;
    return Decimal(result) / Decimal::One; // Decimal(double) raises OverflowError beyond the range
}

Decimal MathExt::FlipOf(const Decimal& value, const Decimal& min, const Decimal& max) {
    // Subtract value from the bound on its own side of zero first: that difference cannot leave
    // the range, so only a result that is itself out of range overflows. When value lies on the
    // other side of both bounds, every term pushes the same way and min + max is safe to form.
    const bool valueNegative = value.IsNegative();
    if (max.IsNegative() == valueNegative) return (max - value) + min;
    if (min.IsNegative() == valueNegative) return (min - value) + max;
    return (min + max) - value;
}

Decimal MathExt::RatioOf(const Decimal& currentMinimum, const Decimal& currentMaximum, const Decimal& newMinumum,
                         const Decimal& newMaximum) {
    const Decimal span = currentMaximum - currentMinimum;
    if (span.IsZero()) {
        throw DivideByZeroError("cannot normalize from the empty range [" + currentMinimum.ToString() + ", " +
                                currentMaximum.ToString() + "]: its bounds are equal");
    }
    return (newMaximum - newMinumum) / span;
}

Decimal MathExt::NormalizeOf(const Decimal& value, const Decimal& currentMinimum, const Decimal& currentMaximum,
                             const Decimal& newMinumum, const Decimal& newMaximum) {
    return (value - currentMaximum) * RatioOf(currentMinimum, currentMaximum, newMinumum, newMaximum) + newMaximum;
}

void MathExt::ThrowLimitAbsOverflow(long long limit, std::size_t bits) {
    throw OverflowError("LimitAbs: the limit " + std::to_string(limit) + " has no positive counterpart in a signed " +
                        std::to_string(bits) + "-bit integer");
}

} // namespace PlenkLibrary::Extensions
