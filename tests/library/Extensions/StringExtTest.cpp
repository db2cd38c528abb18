/*
 * Checks truncating, surrounding and converting text in UTF-8 and UTF-16. Both forms of Truncate
 * measure length in UTF-16 units, so a UTF-8 character counts one or two however many bytes it
 * has. ToUtf16 links the forms: the parameterized test converts the input and the expected text
 * with it and demands the same cut. Pairs of units and malformed bytes have tests of their own,
 * because there the forms differ or conversion replaces bytes.
 */
#include "library/Extensions/StringExt.h"

#include <string>

#include <gtest/gtest.h>

using PlenkLibrary::Extensions::StringExt;

namespace {

// The limit is in UTF-16 units, not bytes: a limit of 2 on "héllo" keeps three bytes.
struct TruncateCase {
    std::string value;
    int maxLength;
    std::string expected;
};

class StringExtTruncate : public testing::TestWithParam<TruncateCase> {};

TEST_P(StringExtTruncate, KeepsTheFirstUnits) {
    const auto& c = GetParam();
    EXPECT_EQ(StringExt::Truncate(c.value, c.maxLength), c.expected);
    // the UTF-16 form agrees unit for unit
    EXPECT_EQ(StringExt::Truncate(StringExt::ToUtf16(c.value), c.maxLength), StringExt::ToUtf16(c.expected));
}

// The euro literal is split before the 5, which would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, StringExtTruncate,
                         testing::Values(TruncateCase{"abcdef", 3, "abc"}, TruncateCase{"abc", 5, "abc"},
                                         TruncateCase{"abc", 3, "abc"}, TruncateCase{"abc", 0, ""}, TruncateCase{"", 0, ""},
                                         TruncateCase{"", 4, ""}, TruncateCase{"h\xC3\xA9llo", 2, "h\xC3\xA9"}, // é is one unit
                                         TruncateCase{"\xE2\x82\xAC"
                                                      "5",
                                                      1, "\xE2\x82\xAC"})); // so is €

TEST(StringExtTest, Utf8TruncateNeverSplitsACharacter) {
    const std::string bold1 = "\xF0\x9D\x9F\x8F"; // U+1D7CF: two UTF-16 units
    // After the "a" one unit is left, too few for the two-unit character, so it is dropped whole
    // and the result is shorter than the limit.
    EXPECT_EQ(StringExt::Truncate("a" + bold1 + "b", 2), "a");
    EXPECT_EQ(StringExt::Truncate("a" + bold1 + "b", 3), "a" + bold1);
    // the UTF-16 form cuts between the two units, as it counts units
    EXPECT_EQ(StringExt::Truncate(std::u16string_view(u"a\U0001D7CFb"), 2), std::u16string(u"a\xD835"));
    // a malformed byte counts as one unit and is kept as it is
    EXPECT_EQ(StringExt::Truncate("\xFF"
                                  "abc",
                                  2),
              "\xFF"
              "a");
}

TEST(StringExtTest, NegativeLengthIsAnArgumentError) {
    EXPECT_THROW(StringExt::Truncate("abc", -1), std::invalid_argument);
    // A negative limit is refused even where there is nothing to cut.
    EXPECT_THROW(StringExt::Truncate("", -1), std::invalid_argument);
    EXPECT_THROW(StringExt::Truncate(std::u16string_view(u"abc"), -3), std::invalid_argument);
}

TEST(StringExtTest, SurroundWith) {
    EXPECT_EQ(StringExt::SurroundWith("x", "*"), "*x*");
    EXPECT_EQ(StringExt::SurroundWith("", "\""), "\"\"");
    EXPECT_EQ(StringExt::SurroundWith("x", ""), "x");
    EXPECT_EQ(StringExt::SurroundWith(std::u16string_view(u"x"), std::u16string_view(u"--")), u"--x--");
}

TEST(StringExtTest, ToUtf16) {
    EXPECT_EQ(StringExt::ToUtf16("a\xC2\xBD\xE2\x82\xAC\xF0\x9D\x9F\x8F"), std::u16string(u"a\u00BD\u20AC\U0001D7CF"));
    // overlong, truncated and surrogate encodings become U+FFFD, one per byte
    EXPECT_EQ(StringExt::ToUtf16("\xC0\xAF"), std::u16string(u"\uFFFD\uFFFD"));
    // These are the first two bytes of the euro sign without its third.
    EXPECT_EQ(StringExt::ToUtf16("\xE2\x82"), std::u16string(u"\uFFFD\uFFFD"));
    // These bytes would encode U+D800, half of a surrogate pair, which UTF-8 does not allow.
    EXPECT_EQ(StringExt::ToUtf16("\xED\xA0\x80"), std::u16string(u"\uFFFD\uFFFD\uFFFD"));
}

} // namespace
