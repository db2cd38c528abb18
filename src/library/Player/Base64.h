#pragma once
// Base64 with the standard alphabet (A-Z a-z 0-9 + /) and "=" padding, as the saved typed arrays
// use it.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace PlenkLibrary::Player {

class Base64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);

    // Accepts exactly what Encode produces: a length that is a multiple of 4, only the alphabet,
    // "=" only as the last one or two characters, and unused bits zero. Anything else throws
    // Base64Error naming the first fault and its position.
    static std::vector<std::uint8_t> Decode(std::string_view text);
};

} // namespace PlenkLibrary::Player
