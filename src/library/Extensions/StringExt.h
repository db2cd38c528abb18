#pragma once
// Text helpers. Lengths are counted in 16-bit text units (UTF-16), also for UTF-8 text: a character
// outside the Basic Multilingual Plane counts as two units.
#include <string>
#include <string_view>

namespace PlenkLibrary::Extensions {

struct StringExt {
    // The first maxLength 16-bit units of value, or value itself when it is empty or not longer
    // than that. A negative maxLength raises std::invalid_argument. In UTF-8 text a character is
    // never split: one whose two units would straddle the cut is left out.
    static std::string Truncate(std::string_view value, int maxLength);
    static std::u16string Truncate(std::u16string_view value, int maxLength);

    // surroundingValue + value + surroundingValue.
    static std::string SurroundWith(std::string_view value, std::string_view surroundingValue);
    static std::u16string SurroundWith(std::u16string_view value, std::u16string_view surroundingValue);

    // UTF-8 to UTF-16; a malformed byte sequence becomes U+FFFD, one per offending byte.
    static std::u16string ToUtf16(std::string_view utf8);
};

} // namespace PlenkLibrary::Extensions
