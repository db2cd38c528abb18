/*
 * Checks CharExt::NumericValue, which gives a UTF-16 code unit's numeric value as a double, or -1
 * where there is none.
 */
#include "library/Extensions/CharExt.h"

#include <gtest/gtest.h>

using PlenkLibrary::Extensions::CharExt;

namespace {

TEST(CharExtTest, NumericValues) {
    struct Case {
        char16_t c;
        double value;
    };
    // Negative alone does not mean "no number", as U+0F33 is worth -0.5. The lone surrogate 0xD835
    // is cast because a character literal cannot hold it.
    for (const Case& c : {Case{u'0', 0}, Case{u'9', 9}, Case{u'a', -1}, Case{u' ', -1}, Case{u'\u00BD', 0.5}, Case{u'\u00B2', 2},
                          Case{u'\u216B', 12}, Case{u'\u0669', 9}, Case{u'\u2188', 100000}, Case{u'\u4E00', 1},
                          Case{u'\u0F33', -0.5}, Case{u'\u2460', 1}, Case{u'\u2473', 20}, Case{static_cast<char16_t>(0xD835), -1},
                          Case{u'\uFF19', 9}, Case{u'\uFFFF', -1}, Case{u'\u0000', -1}}) {
        EXPECT_EQ(CharExt::NumericValue(c.c), c.value) << std::hex << static_cast<int>(c.c);
    }
}

} // namespace
