#pragma once
// Facts about single 16-bit text units.

namespace PlenkLibrary::Extensions {

struct CharExt {
    // The Unicode numeric value of the text unit: 7 for '7', 0.5 for U+00BD (one half), 12 for
    // U+216B (Roman numeral twelve); -1 for a unit without one (letters, punctuation, surrogates).
    static double NumericValue(char16_t c) noexcept;
};

} // namespace PlenkLibrary::Extensions
