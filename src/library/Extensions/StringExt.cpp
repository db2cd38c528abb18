/*
 * Truncates, surrounds and converts text, measuring length in UTF-16 units for both encodings.
 * DecodeUtf8 is the shared core of the UTF-8 paths: Truncate uses it to count units and find a
 * byte position to cut at, and ToUtf16 uses it to produce the units themselves. Both advance by
 * the length it returns, which is at least 1, so malformed input cannot stall their loops.
 */
#include "library/Extensions/StringExt.h"

#include <stdexcept>

namespace PlenkLibrary::Extensions {

namespace {

// Decodes one character of UTF-8 at text[i]; returns its byte length (1 for a malformed byte)
// and stores the code point (U+FFFD for a malformed byte).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    // Set in advance so that each early return for malformed input already reports the replacement
    // character.
    codePoint = 0xFFFD;
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    }
    std::size_t length;
    char32_t cp;
    // The smallest code point that needs this length, used below to reject overlong forms.
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte or a lead byte of 0xF8 and above.
        return 1;
    }
    // The sequence runs past the end of the text; this test keeps the loop below within bounds.
    if (i + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 1;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, values beyond Unicode and surrogates. Only the first byte is
    // consumed, so C0 80 yields two replacement characters.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
    codePoint = cp;
    return length;
}

void CheckLength(int maxLength) {
    if (maxLength < 0) {
        throw std::invalid_argument("cannot truncate text to a negative length (" + std::to_string(maxLength) + ")");
    }
}

} // namespace

std::string StringExt::Truncate(std::string_view value, int maxLength) {
    CheckLength(maxLength);
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < value.size()) {
        char32_t cp;
        const std::size_t length = DecodeUtf8(value, i, cp);
        const std::size_t width = cp > 0xFFFF ? 2 : 1;
        // Cuts before the character that would exceed the limit. With "a", U+1F600 and a limit of
        // 2, the count would be 1 + 2 = 3, so only "a" is returned. Malformed bytes count as one
        // unit each and are copied unchanged.
        if (units + width > static_cast<std::size_t>(maxLength)) return std::string(value.substr(0, i));
        units += width;
        i += length;
    }
    return std::string(value);
}

std::u16string StringExt::Truncate(std::u16string_view value, int maxLength) {
    CheckLength(maxLength);
    if (static_cast<std::size_t>(maxLength) >= value.size()) return std::u16string(value);
    // Cuts by unit, so a surrogate pair can be split here, unlike in the UTF-8 form.
    return std::u16string(value.substr(0, static_cast<std::size_t>(maxLength)));
}

std::string StringExt::SurroundWith(std::string_view value, std::string_view surroundingValue) {
    std::string result;
    result.reserve(value.size() + 2 * surroundingValue.size());
    result.append(surroundingValue).append(value).append(surroundingValue);
    return result;
}

std::u16string StringExt::SurroundWith(std::u16string_view value, std::u16string_view surroundingValue) {
    std::u16string result;
    result.reserve(value.size() + 2 * surroundingValue.size());
    result.append(surroundingValue).append(value).append(surroundingValue);
    return result;
}

std::u16string StringExt::ToUtf16(std::string_view utf8) {
    std::u16string result;
    // Enough for any input, since no character needs more UTF-16 units than it has UTF-8 bytes.
    result.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        i += DecodeUtf8(utf8, i, cp);
        if (cp > 0xFFFF) {
            // Splits the 20-bit offset into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D
            // and 0xDE00.
            cp -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(cp));
        }
    }
    return result;
}

} // namespace PlenkLibrary::Extensions
