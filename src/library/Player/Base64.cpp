/*
 * Turns each three bytes into four characters of six bits, and back, through a 24-bit group with
 * the first byte highest. Encode pads a short last group with "=". Decode looks characters up in a
 * table built at compile time from the same alphabet and throws at the first fault, so no partial
 * result gets out.
 */
#include "library/Player/Base64.h"

#include <array>

namespace PlenkLibrary::Player {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeReverse() {
    std::array<std::int8_t, 256> r{};
    for (auto& v : r) v = -1;
    // The cast keeps the index positive where char is signed. "=" stays at -1 like the other
    // characters outside the alphabet, so Decode can accept it only as padding.
    for (int i = 0; i < 64; ++i) r[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return r;
}
constexpr std::array<std::int8_t, 256> kReverse = MakeReverse();

[[noreturn]] void Fail(const std::string& what, std::size_t position) {
    throw Base64Error("invalid Base64 text: " + what + " at position " + std::to_string(position));
}

} // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One byte left over gives two characters and "==", two bytes give three characters and "=":
    // the single byte 1 becomes "AQ==".
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw Base64Error("invalid Base64 text: its length " + std::to_string(text.size()) + " is not a multiple of 4");
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 - padding);
    const std::size_t data = text.size() - padding;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        for (std::size_t j = i; j < i + 4; ++j) {
            std::uint32_t sextet = 0;
            if (j < data) {
                const std::int8_t r = kReverse[static_cast<unsigned char>(text[j])];
                if (r < 0) Fail(text[j] == '=' ? "\"=\" before the end" : "a character outside the alphabet", j);
                sextet = static_cast<std::uint32_t>(r);
            }
            // Padding counts as zero bits, so a group is 24 bits wide in every case: "AQ==" gives
            // 0x010000, and only its top byte, 1, is kept.
            v = (v << 6) | sextet;
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (i + 4 < text.size() || padding < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (i + 4 < text.size() || padding < 1) out.push_back(static_cast<std::uint8_t>(v));
        if (i + 4 == text.size() && padding > 0) {
            // The bits after the last byte must be zero, so every block has exactly one text.
            const std::uint32_t unused = padding == 2 ? (v & 0xFFFF) : (v & 0xFF);
            // "AR==" would also decode to 1 but leaves 0x1000 here, so it is refused at position
            // 1.
            if (unused != 0) Fail("non-zero bits after the last byte", data - 1);
        }
    }
    return out;
}

} // namespace PlenkLibrary::Player
