#include "library/Player/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using PlenkLibrary::Player::Base64;
using PlenkLibrary::Player::Base64Error;

namespace {
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
} // namespace

TEST(Base64, EncodesTheStandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, text] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64::Encode(Bytes(plain)), text);
        EXPECT_EQ(Base64::Decode(text), Bytes(plain));
    }
}

// Every byte value, at every position within a group of three, and every padding length.
TEST(Base64, EveryByteRoundTrips) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    for (std::size_t drop = 0; drop < 3; ++drop) {
        const std::vector<std::uint8_t> bytes(all.begin() + static_cast<std::ptrdiff_t>(drop), all.end());
        const std::string text = Base64::Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(text.find('|'), std::string::npos);
        EXPECT_EQ(Base64::Decode(text), bytes);
    }
    EXPECT_EQ(Base64::Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, RefusesWhatItWouldNotWrite) {
    const char* bad[] = {
        "Zg=", // length not a multiple of 4
        "Zg", // no padding
        "Z===", // three padding characters
        "====", // nothing but padding
        "Zg==Zm8=", // padding inside
        "Zm=v", // padding before the end
        "Zh==", // unused bits set
        "Zm9=", // unused bits set, one padding
        "Zm9v\n", // a line break
        "Zm-v", // the URL alphabet
        "Zm9v Zg==", "Zm9\xC3\xA4",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Base64::Decode(text), Base64Error);
    }
}
