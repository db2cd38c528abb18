/*
 * Pins down the text that PreferenceStoreExt writes for each kind of value, and how its getters
 * answer for entries that are missing, of another type or damaged. The setters and getters are
 * static and reach whichever store is installed as current, so a test calls them and then looks at
 * that same store directly, or plants an entry there for them to read. The captured log separates
 * refusals that are logged from those that are merely returned or thrown. Many tests write under
 * one key such as k, where a new value replaces the one before.
 */
#include "library/Player/PreferenceStoreExt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/Player/Base64.h"
#include "platform/store/PreferenceStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using platform::Color;
using platform::PreferenceStore;
using testing_support::LogCapture;

namespace {

// A fresh in-memory store installed as the current one, and the log captured.
class PreferenceStoreExtTest : public testing::Test {
protected:
    // Must run before any PreferenceStoreExt call, because those functions take no store argument.
    // The current store is set from a raw pointer, so ownership stays with store_.
    void SetUp() override { PreferenceStore::SetCurrent(store_.get()); }
    // Clears the current store while store_ is still alive. The fixture's members are destroyed
    // after this, and the global pointer would otherwise dangle.
    void TearDown() override { PreferenceStore::SetCurrent(nullptr); }

    PreferenceStore& Store() { return *store_; }
    // Reads the entry as plain text, past the decoding in PreferenceStoreExt. The marker tells an
    // absent key from a stored empty text.
    std::string Raw(const std::string& key) { return store_->GetString(key, "<missing>"); }
    std::vector<std::string> Errors() const { return log_.Errors(); }

    // GoogleTest builds a new fixture object for each test, so no entry carries over from one test
    // to the next.
    std::unique_ptr<PreferenceStore> store_ = PreferenceStore::InMemory();
    // Collects over the whole test, so a final check that Errors() is empty speaks for the calls
    // before it too.
    LogCapture log_;
};

// Compares floats by bit pattern, because == would accept 0.0 for -0.0 and would reject a NaN that
// came back intact. memcpy gets at the bits without breaking the aliasing rules.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

} // namespace

// ---- the stored format ----------------------------------------------------------------------------

TEST_F(PreferenceStoreExtTest, ArraysAreStoredInTheirExactFormat) {
    // Eight flags fill one byte, so nine is the smallest count that needs a second. Declared out
    // here because the case's lambda captures it by reference.
    const std::vector<bool> nineTrue(9, true);
    // The empty string in the middle must keep its place, which works because each string has its
    // own length and nothing is split at separators.
    const std::vector<std::string> abEmptyC = {"ab", "", "c"};
    // Byte count and unit count differ for both: 2 bytes against 1 unit, and 4 bytes against 2
    // units. A length taken in bytes would therefore change the stored text.
    const std::vector<std::string> wide = {"\xC3\xA4", "\xF0\x9F\x98\x80"}; // ä (1 unit), 😀 (2 units)
    const std::vector<std::string> noStrings;
    // The setter is held as a function so that it runs inside the loop, under the trace of its own
    // case.
    struct Case {
        const char* what;
        std::function<bool()> set;
        const char* text;
    };
    const Case cases[] = {
        {"int [1, -1]",
         [] {
             return PreferenceStoreExt::SetIntArray("k", std::vector<std::int32_t>{1, -1});
         },
         "AQEAAAD/////"},
        {"int, bytes least significant first",
         [] { return PreferenceStoreExt::SetIntArray("k", std::vector<std::int32_t>{0x01020304}); }, "AQQDAgE="},
        {"int []", [] { return PreferenceStoreExt::SetIntArray("k", {}); }, "AQ=="},
        {"float [1.5, -2]",
         [] {
             return PreferenceStoreExt::SetFloatArray("k", std::vector<float>{1.5f, -2.0f});
         },
         "AAAAwD8AAADA"},
        {"vector2 array",
         [] {
             return PreferenceStoreExt::SetVector2Array("k", std::vector<glm::vec2>{{1, 2}, {-1, 0.5f}});
         },
         "BAAAgD8AAABAAACAvwAAAD8="},
        {"vector3 array",
         [] {
             return PreferenceStoreExt::SetVector3Array("k", std::vector<glm::vec3>{{1, 2, 3}});
         },
         "BQAAgD8AAABAAABAQA=="},
        {"quaternion array, x y z w",
         [] { return PreferenceStoreExt::SetQuaternionArray("k", std::vector<glm::quat>{glm::quat(1, 0, 0, 0)}); },
         "BgAAAAAAAAAAAAAAAAAAgD8="},
        {"colour array, r g b a", [] { return PreferenceStoreExt::SetColorArray("k", std::vector<Color>{Color(1, 0, 0, 1)}); },
         "BwAAgD8AAAAAAAAAAAAAgD8="},
        {"bool [true, false, true]",
         [] {
             return PreferenceStoreExt::SetBoolArray("k", std::vector<bool>{true, false, true});
         },
         "AgMAAAAF"},
        {"bool, nine: a second byte", [&] { return PreferenceStoreExt::SetBoolArray("k", nineTrue); }, "AgkAAAD/AQ=="},
        {"bool []", [] { return PreferenceStoreExt::SetBoolArray("k", std::vector<bool>{}); }, "AgAAAAA="},
        {"bool from a plain array",
         [] {
             // std::vector<bool> packs its elements and can't be viewed as a span of bool, so a
             // plain array goes in by a separate route. The expected text equals that of the
             // vector case with the same three flags.
             const bool b[] = {true, false, true};
             return PreferenceStoreExt::SetBoolArray("k", std::span<const bool>(b));
         },
         "AgMAAAAF"},
        {"strings ab, \"\", c", [&] { return PreferenceStoreExt::SetStringArray("k", abEmptyC); }, "AwIAAQ==|abc"},
        {"strings counted in UTF-16 units", [&] { return PreferenceStoreExt::SetStringArray("k", wide); },
         "AwEC|\xC3\xA4\xF0\x9F\x98\x80"},
        {"strings []", [&] { return PreferenceStoreExt::SetStringArray("k", noStrings); }, "Aw==|"},
        {"vector2 (1, 2)",
         [] {
             return PreferenceStoreExt::SetVector2("k", {1, 2});
         },
         "AAAAgD8AAABA"},
        {"vector3 (1, 2, 3)",
         [] {
             // A single value is stored as a float array of its components. That is why this text
             // begins differently from the vector3 array above, although the numbers 1, 2, 3 are
             // the same.
             return PreferenceStoreExt::SetVector3("k", {1, 2, 3});
         },
         "AAAAgD8AAABAAABAQA=="},
        {"quaternion identity", [] { return PreferenceStoreExt::SetQuaternion("k", glm::quat(1, 0, 0, 0)); },
         "AAAAAAAAAAAAAAAAAAAAgD8="},
        {"colour", [] { return PreferenceStoreExt::SetColor("k", Color(1, 0.5f, 0.25f, 0)); }, "AAAAgD8AAAA/AACAPgAAAAA="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fatal on purpose: all cases share the key k, so after a failed set the next line would
        // compare the text of the previous case.
        ASSERT_TRUE(c.set());
        EXPECT_EQ(Raw("k"), c.text);
    }
    EXPECT_TRUE(Errors().empty());
}

// Booleans and 64-bit integers bypass the encoded text: a boolean becomes one int entry and a long
// becomes two, which the store's own GetInt can read.
TEST_F(PreferenceStoreExtTest, BooleansAndLongsAreIntEntries) {
    ASSERT_TRUE(PreferenceStoreExt::SetBool("Shown", true));
    // The default -1 is neither 0 nor 1, so an entry that was not written can't pass for a stored
    // boolean.
    EXPECT_EQ(Store().GetInt("Shown", -1), 1);
    ASSERT_TRUE(PreferenceStoreExt::SetBool("Shown", false));
    EXPECT_EQ(Store().GetInt("Shown", -1), 0);

    struct Case {
        std::int64_t value;
        std::int32_t low;
        std::int32_t high;
    };
    // 0x100000002 is 1 * 2^32 + 2, hence high 1 and low 2. 0x7FFFFFFF + 1 has just bit 31 set, so
    // its low half reads as the most negative int while the high half stays 0; joining must not
    // extend that sign into the high half.
    const Case cases[] = {
        {0, 0, 0},
        {0x100000002LL, 2, 1},
        {-1, -1, -1},
        {0x7FFFFFFFLL + 1, std::numeric_limits<std::int32_t>::min(), 0},
        {std::numeric_limits<std::int64_t>::max(), -1, std::numeric_limits<std::int32_t>::max()},
        {std::numeric_limits<std::int64_t>::min(), 0, std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // No case expects 7 in either half, so an output that SplitLong leaves unwritten is
        // noticed.
        std::int32_t low = 7;
        std::int32_t high = 7;
        PreferenceStoreExt::SplitLong(c.value, low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        ASSERT_TRUE(PreferenceStoreExt::SetLong("Coins", c.value));
        // The two halves live under the key plus _lowBits and _highBits. Both suffixes are part of
        // the stored format, and changing one would orphan the values already saved.
        EXPECT_EQ(Store().GetInt("Coins_lowBits", 7), c.low);
        EXPECT_EQ(Store().GetInt("Coins_highBits", 7), c.high);
        // Joins the two entries again. For the 2^31 case this fails if the negative low half is
        // widened with its sign.
        EXPECT_EQ(PreferenceStoreExt::GetLong("Coins"), c.value);
    }
}

// ---- round trips ----------------------------------------------------------------------------------

TEST_F(PreferenceStoreExtTest, ArraysRoundTripBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Chosen to break anything but a bitwise copy: a signed zero, a fraction without an exact
    // binary form, both infinities, a NaN and the smallest denormal.
    const std::vector<float> floats = {0.0f, -0.0f, 1.0f / 3.0f, -inf, inf, nan, std::numeric_limits<float>::denorm_min()};
    ASSERT_TRUE(PreferenceStoreExt::SetFloatArray("f", floats));
    const std::vector<float> gotFloats = PreferenceStoreExt::GetFloatArray("f");
    // Fatal, because the loop below indexes gotFloats by the positions of floats.
    ASSERT_EQ(gotFloats.size(), floats.size());
    for (std::size_t i = 0; i < floats.size(); ++i) EXPECT_EQ(Bits(gotFloats[i]), Bits(floats[i])) << i;

    // The two limits exercise the sign bit, and 0x12345678 has four different bytes, so a change
    // of byte order on one side shows up. The same change on both sides would cancel out here and
    // is caught by the exact texts above.
    const std::vector<std::int32_t> ints = {
        0, 1, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 0x12345678};
    ASSERT_TRUE(PreferenceStoreExt::SetIntArray("i", ints));
    EXPECT_EQ(PreferenceStoreExt::GetIntArray("i"), ints);

    const std::vector<glm::vec2> v2 = {{1, 2}, {-3.5f, 1e-20f}};
    ASSERT_TRUE(PreferenceStoreExt::SetVector2Array("v2", v2));
    EXPECT_EQ(PreferenceStoreExt::GetVector2Array("v2"), v2);

    const std::vector<glm::vec3> v3 = {{1, 2, 3}, {-1, -2, -3}, {0, 0, 1e30f}};
    ASSERT_TRUE(PreferenceStoreExt::SetVector3Array("v3", v3));
    EXPECT_EQ(PreferenceStoreExt::GetVector3Array("v3"), v3);

    // The glm::quat constructor takes w first, whereas the stored order is x y z w. The second
    // value has four different components, so any two that trade places are noticed.
    const std::vector<glm::quat> q = {glm::quat(1, 0, 0, 0), glm::quat(0.5f, -0.5f, 0.25f, 0.125f)};
    ASSERT_TRUE(PreferenceStoreExt::SetQuaternionArray("q", q));
    const auto gotQ = PreferenceStoreExt::GetQuaternionArray("q");
    ASSERT_EQ(gotQ.size(), q.size());
    for (std::size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(gotQ[i].x, q[i].x);
        EXPECT_EQ(gotQ[i].y, q[i].y);
        EXPECT_EQ(gotQ[i].z, q[i].z);
        EXPECT_EQ(gotQ[i].w, q[i].w);
    }

    const std::vector<Color> colours = {Color(1, 0, 0, 1), Color(0.1f, 0.2f, 0.3f, 0.4f)};
    ASSERT_TRUE(PreferenceStoreExt::SetColorArray("c", colours));
    EXPECT_EQ(PreferenceStoreExt::GetColorArray("c"), colours);

    // The counts lie around the byte boundaries: none, one, just under, at and just over eight
    // flags, then 64 for exactly eight bytes and 1000 for a long array.
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 64u, 1000u}) {
        std::vector<bool> bools(n);
        // Sets every third flag, at an offset that depends on n. For n = 7 the first one set is i
        // = 2, as (14 + 7) % 3 is 0. A period of three doesn't line up with eight bits, so
        // neighbouring bytes differ.
        for (std::size_t i = 0; i < n; ++i) bools[i] = (i * 7 + n) % 3 == 0;
        ASSERT_TRUE(PreferenceStoreExt::SetBoolArray("b", bools));
        EXPECT_EQ(PreferenceStoreExt::GetBoolArray("b"), bools) << n;
    }

    // Bars inside the strings are harmless: Base64 text has no bar, so the first one ends the
    // encoded lengths, and the lengths alone cut up what follows. The string of 255 is the longest
    // that is accepted.
    const std::vector<std::string> strings = {"", "a|b", "|", "s\xC3\xA4ge", "\xF0\x9F\x98\x80x", std::string(255, 'z'), "end"};
    ASSERT_TRUE(PreferenceStoreExt::SetStringArray("s", strings));
    EXPECT_EQ(PreferenceStoreExt::GetStringArray("s"), strings);
    EXPECT_TRUE(Errors().empty());
}

// The same values through the file: what the store keeps on disk reads back the same.
TEST(PreferenceStoreExtFile, ValuesSurviveReopening) {
    TempStore store;
    // Too large for 32 bits, so both halves matter: the high half is -2 and the low half
    // -705032704, which is 3589934592 when read without sign, and -8589934592 + 3589934592 gives
    // -5000000000.
    ASSERT_TRUE(PreferenceStoreExt::SetLong("Coins", -5000000000LL));
    ASSERT_TRUE(PreferenceStoreExt::SetVector3("Spawn", {1.5f, -2, 3}));
    ASSERT_TRUE(PreferenceStoreExt::SetStringArray("Names", std::vector<std::string>{"saw", "", "gold|wood"}));
    ASSERT_TRUE(PreferenceStoreExt::SetBoolArray("Seen", std::vector<bool>{false, true}));
    // Separates the writes from the reads. Without it the checks below would show no more than the
    // in-memory tests do.
    store.Reopen();
    EXPECT_EQ(PreferenceStoreExt::GetLong("Coins"), -5000000000LL);
    EXPECT_EQ(PreferenceStoreExt::GetVector3("Spawn"), glm::vec3(1.5f, -2, 3));
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(PreferenceStoreExt::GetStringArray("Names"), (std::vector<std::string>{"saw", "", "gold|wood"}));
    EXPECT_EQ(PreferenceStoreExt::GetBoolArray("Seen"), (std::vector<bool>{false, true}));
}

// Covers the three outcomes for a single value: enough components, too few, and no entry at all.
// Just the last of these uses the caller's default.
TEST_F(PreferenceStoreExtTest, SingleValuesRoundTripAndFallBack) {
    ASSERT_TRUE(PreferenceStoreExt::SetVector2("v2", {1, -2}));
    ASSERT_TRUE(PreferenceStoreExt::SetVector3("v3", {1, -2, 3}));
    // The w part comes first in this constructor, so 0.5 is the value expected back in q.w below.
    ASSERT_TRUE(PreferenceStoreExt::SetQuaternion("q", glm::quat(0.5f, 0.1f, 0.2f, 0.3f)));
    ASSERT_TRUE(PreferenceStoreExt::SetColor("c", Color(0.25f, 0.5f, 0.75f, 1)));
    EXPECT_EQ(PreferenceStoreExt::GetVector2("v2"), glm::vec2(1, -2));
    EXPECT_EQ(PreferenceStoreExt::GetVector3("v3"), glm::vec3(1, -2, 3));
    const glm::quat q = PreferenceStoreExt::GetQuaternion("q");
    EXPECT_EQ(q.x, 0.1f);
    EXPECT_EQ(q.y, 0.2f);
    EXPECT_EQ(q.z, 0.3f);
    EXPECT_EQ(q.w, 0.5f);
    EXPECT_EQ(PreferenceStoreExt::GetColor("c"), Color(0.25f, 0.5f, 0.75f, 1));

    // More components than needed: the first ones count.
    EXPECT_EQ(PreferenceStoreExt::GetVector2("v3"), glm::vec2(1, -2));
    // Fewer: zero, identity, transparent black, whatever the default.
    ASSERT_TRUE(PreferenceStoreExt::SetFloatArray("two", std::vector<float>{4, 5}));
    EXPECT_EQ(PreferenceStoreExt::GetVector3("two"), glm::vec3(0));
    // The entry exists but holds two floats where three are needed. The default of nines is
    // therefore ignored and the result is zero.
    EXPECT_EQ(PreferenceStoreExt::GetVector3("two", glm::vec3(9)), glm::vec3(0));
    EXPECT_EQ(PreferenceStoreExt::GetColor("two"), Color(0, 0, 0, 0));
    // The default has w 0 and x 1, the reverse of the identity on those two parts, so the checks
    // below can tell which of the two came back.
    const glm::quat identity = PreferenceStoreExt::GetQuaternion("two", glm::quat(0, 1, 0, 0));
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);
    // Missing: zero, or the default.
    EXPECT_EQ(PreferenceStoreExt::GetVector2("none"), glm::vec2(0));
    EXPECT_EQ(PreferenceStoreExt::GetVector2("none", glm::vec2(7, 8)), glm::vec2(7, 8));
    EXPECT_EQ(PreferenceStoreExt::GetColor("none", Color::Red()), Color::Red());
    // A missing quaternion reads as the identity, not as four zeros, which would be no rotation at
    // all.
    EXPECT_EQ(PreferenceStoreExt::GetQuaternion("none").w, 1.0f);
    // Too few components in a single value are passed over silently, unlike a damaged array, which
    // is logged.
    EXPECT_TRUE(Errors().empty());
}

// ---- defaults -------------------------------------------------------------------------------------

TEST_F(PreferenceStoreExtTest, DefaultsApplyOnlyToMissingKeys) {
    // The second argument is the element and the third is how often it is repeated, so 7 and 3
    // give three sevens.
    EXPECT_EQ(PreferenceStoreExt::GetIntArray("none", 7, 3), (std::vector<std::int32_t>{7, 7, 7}));
    EXPECT_EQ(PreferenceStoreExt::GetFloatArray("none", 0.5f, 2), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(PreferenceStoreExt::GetVector2Array("none", {1, 2}, 1), (std::vector<glm::vec2>{{1, 2}}));
    // A count of 0 is valid and yields an empty array, whatever the element.
    EXPECT_EQ(PreferenceStoreExt::GetVector3Array("none", {1, 2, 3}, 0), (std::vector<glm::vec3>{}));
    EXPECT_EQ(PreferenceStoreExt::GetColorArray("none", Color::White(), 2), (std::vector<Color>(2, Color::White())));
    EXPECT_EQ(PreferenceStoreExt::GetQuaternionArray("none", glm::quat(1, 0, 0, 0), 2).size(), 2u);
    EXPECT_EQ(PreferenceStoreExt::GetBoolArray("none", true, 2), (std::vector<bool>{true, true}));
    EXPECT_EQ(PreferenceStoreExt::GetStringArray("none", "x", 2), (std::vector<std::string>{"x", "x"}));
    EXPECT_TRUE(PreferenceStoreExt::GetIntArray("none").empty());
    // A negative count is a mistake in the call, not in the stored data, so it is thrown to the
    // caller and not logged.
    EXPECT_THROW(PreferenceStoreExt::GetIntArray("none", 7, -1), std::invalid_argument);
    EXPECT_THROW(PreferenceStoreExt::GetBoolArray("none", true, -1), std::invalid_argument);
    EXPECT_THROW(PreferenceStoreExt::GetStringArray("none", "x", -1), std::invalid_argument);

    // Present but corrupt: empty, not the default.
    Store().SetString("bad", "AQEAAAACAA==");
    EXPECT_TRUE(PreferenceStoreExt::GetIntArray("bad", 7, 3).empty());
    // Comparing the whole list also proves that the reads of missing keys above logged nothing.
    EXPECT_EQ(Errors(), std::vector<std::string>{"Corrupt preference file for bad"});
    // Present: the stored array, whatever the default.
    ASSERT_TRUE(PreferenceStoreExt::SetIntArray("good", std::vector<std::int32_t>{1}));
    EXPECT_EQ(PreferenceStoreExt::GetIntArray("good", 7, 3), (std::vector<std::int32_t>{1}));
}

TEST_F(PreferenceStoreExtTest, BoolAndLongDefaults) {
    EXPECT_FALSE(PreferenceStoreExt::GetBool("none"));
    EXPECT_TRUE(PreferenceStoreExt::GetBool("none", true));
    EXPECT_FALSE(PreferenceStoreExt::GetBool("none", false));
    Store().SetInt("two", 2);
    // The entry is present, so the default of true has no say, and 2 does not count as true.
    EXPECT_FALSE(PreferenceStoreExt::GetBool("two", true)); // only exactly 1 is true

    // Different halves, both non-zero, so each result below shows which half came from the
    // default.
    const std::int64_t def = 0x0000000500000009LL; // high 5, low 9
    EXPECT_EQ(PreferenceStoreExt::GetLong("none"), 0);
    EXPECT_EQ(PreferenceStoreExt::GetLong("none", def), def);
    Store().SetInt("half_lowBits", 3);
    // Each half falls back by itself: the low 3 is stored and the high 5 comes from the default.
    // Without a default the high half is 0, which gives plain 3 in the next check.
    EXPECT_EQ(PreferenceStoreExt::GetLong("half", def), 0x0000000500000003LL);
    EXPECT_EQ(PreferenceStoreExt::GetLong("half"), 3);
    // Leaves the high half as the sole entry, for the mirrored case.
    Store().DeleteKey("half_lowBits");
    Store().SetInt("half_highBits", -1);
    // High -1 and low 9 from the default give 0xFFFFFFFF00000009, which is -4294967287.
    EXPECT_EQ(PreferenceStoreExt::GetLong("half", def), static_cast<std::int64_t>(0xFFFFFFFF00000009ULL));
}

// ---- refused reads --------------------------------------------------------------------------------

TEST_F(PreferenceStoreExtTest, RefusedReadsLogAndReturnNothing) {
    // One entry, the getter that should refuse it and the one message expected. The getter is
    // wrapped so that calls with different result types fit in one table.
    struct Case {
        const char* what;
        const char* stored; // nullptr: an int entry instead of a string
        std::function<bool()> readsEmpty;
        const char* error; // with the key "k"
    };
    // The order of the checks decides the message. Twelve Base64 characters without padding are 9
    // bytes, one for the type and 8 of data. Eight bytes fit whole floats, so the read gets as far
    // as the type and names it; they do not fit a 12-byte Vector3, so that read reports corruption
    // before the type is looked at.
    const Case cases[] = {
        {"int array read as Float: the type", "AQEAAAACAAAA", [] { return PreferenceStoreExt::GetFloatArray("k").empty(); },
         "k is not a Float array"},
        {"int array read as Vector3: the size first", "AQEAAAACAAAA",
         [] { return PreferenceStoreExt::GetVector3Array("k").empty(); }, "Corrupt preference file for k"},
        {"float array read as Int32", "AAAAwD8AAADA", [] { return PreferenceStoreExt::GetIntArray("k").empty(); },
         "k is not a Int32 array"},
        {"two vector2s read as Color: the size fits, the type does not",
         "BAAAgD8AAABAAACAvwAAAD8=", [] { return PreferenceStoreExt::GetColorArray("k").empty(); }, "k is not a Color array"},
        {"empty text", "", [] { return PreferenceStoreExt::GetIntArray("k").empty(); }, "Corrupt preference file for k"},
        {"an int entry", nullptr, [] { return PreferenceStoreExt::GetIntArray("k").empty(); }, "Corrupt preference file for k"},
        {"bool block too short", "AgMA", [] { return PreferenceStoreExt::GetBoolArray("k").empty(); },
         "Corrupt preference file for k"},
        {"int array read as bools", "AQEAAAACAAAA", [] { return PreferenceStoreExt::GetBoolArray("k").empty(); },
         "k is not a boolean array"},
        {"bool count negative", "Av////8=", [] { return PreferenceStoreExt::GetBoolArray("k").empty(); },
         "Corrupt preference file for k"},
        {"bool count beyond any entry", "Av///38=", [] { return PreferenceStoreExt::GetBoolArray("k").empty(); },
         "Corrupt preference file for k"},
        {"string array without a bar", "AwIAAQ==", [] { return PreferenceStoreExt::GetStringArray("k").empty(); },
         "Corrupt preference file for k"},
        {"string array with the bar too early", "Aw|abc", [] { return PreferenceStoreExt::GetStringArray("k").empty(); },
         "Corrupt preference file for k"},
        {"int array read as strings", "AQEAAAA=|x", [] { return PreferenceStoreExt::GetStringArray("k").empty(); },
         "k is not a string array"},
        {"strings ending early", "AwIAAQ==|ab", [] { return PreferenceStoreExt::GetStringArray("k").empty(); },
         "Corrupt preference file for k"},
        {"a length ending inside a character", "AwE=|\xF0\x9F\x98\x80",
         [] { return PreferenceStoreExt::GetStringArray("k").empty(); }, "Corrupt preference file for k"},
        {"strings that are not UTF-8", "AwI=|\xFF\xFE", [] { return PreferenceStoreExt::GetStringArray("k").empty(); },
         "Corrupt preference file for k"},
        {"two floats as a Vector3", "AAAAgD8AAABA", [] { return PreferenceStoreExt::GetVector3("k") == glm::vec3(0); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Hides nothing from the other cases: with a log per case, the list compared below holds
        // the messages of this case alone.
        testing_support::LogCapture log;
        if (c.stored) {
            Store().SetString("k", c.stored);
        } else {
            // An int under the key stands for an entry of the wrong kind. Array getters report it
            // as corrupt and do not treat it as missing.
            Store().SetInt("k", 5);
        }
        EXPECT_TRUE(c.readsEmpty());
        if (c.error) {
            // Exactly one message per refused read; a second one for the same entry would fail
            // here.
            EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error});
        } else {
            // Reached by the case without a message: a Vector3 read from two floats gives zero and
            // logs nothing.
            EXPECT_TRUE(log.Errors().empty());
        }
    }
}

// A count larger than the stored bits: the missing bits read as false.
TEST_F(PreferenceStoreExtTest, BoolBitsPastTheStoredBytesReadFalse) {
    Store().SetString("k", "AgoAAAD/"); // count 10, one byte of ones
    // The count decides the length of the result. The stored byte fills the first eight flags, and
    // the two without a byte come out false.
    EXPECT_EQ(PreferenceStoreExt::GetBoolArray("k"),
              (std::vector<bool>{true, true, true, true, true, true, true, true, false, false}));
    // Missing flag bytes are tolerated, whereas an entry too short to hold the count itself is
    // corrupt, as in the table above.
    EXPECT_TRUE(Errors().empty());
}

// Text that is not Base64 is an error raised to the caller, not a logged refusal.
TEST_F(PreferenceStoreExtTest, InvalidBase64IsRaised) {
    // A space and an exclamation mark are outside the Base64 alphabet, so decoding fails before
    // size or type can be checked.
    Store().SetString("k", "not base64!");
    EXPECT_THROW(PreferenceStoreExt::GetIntArray("k"), PlenkLibrary::Player::Base64Error);
    EXPECT_THROW(PreferenceStoreExt::GetBoolArray("k"), PlenkLibrary::Player::Base64Error);
    EXPECT_THROW(PreferenceStoreExt::GetVector2("k"), PlenkLibrary::Player::Base64Error);
    // The bad character stands before the bar, in the encoded lengths. The text after the bar is
    // not Base64 and is not decoded.
    Store().SetString("k", "AwI*AQ==|abc");
    EXPECT_THROW(PreferenceStoreExt::GetStringArray("k"), PlenkLibrary::Player::Base64Error);
    EXPECT_TRUE(Errors().empty());
}

// ---- refused writes -------------------------------------------------------------------------------

TEST_F(PreferenceStoreExtTest, StringLengthsAreCountedInUtf16Units) {
    // Each of these characters takes two UTF-16 units, so 127 of them make 254 units in 508 bytes,
    // one unit below the limit.
    std::string emoji127;
    for (int i = 0; i < 127; ++i) emoji127 += "\xF0\x9F\x98\x80";
    struct Case {
        const char* what;
        std::string value;
        bool stored;
    };
    // Each length takes one byte in the encoded part, which holds at most 255. The cases sit on
    // both sides of that: 254 + 1 = 255 is stored, 254 + 2 = 256 is refused. The 255 two-byte
    // characters take 510 bytes and still pass, which a limit in bytes would not allow.
    const Case cases[] = {
        {"255 units", std::string(255, 'a'), true},
        {"256 units", std::string(256, 'a'), false},
        {"255 two-byte characters",
         [] {
             std::string s;
             for (int i = 0; i < 255; ++i) s += "\xC3\xA4";
             return s;
         }(),
         true},
        {"127 pairs and one unit: 255", emoji127 + "a", true},
        {"128 pairs: 256", emoji127 + "\xF0\x9F\x98\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::LogCapture log;
        // Gives a refused write something to damage, so that an untouched entry can be told from
        // one that was cleared.
        Store().SetString("k", "before");
        // The string under test comes second: one string that is too long must refuse the whole
        // array, not just drop out of it.
        const std::vector<std::string> values = {"first", c.value};
        EXPECT_EQ(PreferenceStoreExt::SetStringArray("k", values), c.stored);
        if (c.stored) {
            EXPECT_EQ(PreferenceStoreExt::GetStringArray("k"), values);
            EXPECT_TRUE(log.Errors().empty());
        } else {
            EXPECT_EQ(Raw("k"), "before"); // nothing written
            EXPECT_EQ(log.Errors(), std::vector<std::string>{"Strings cannot be longer than 255 characters when setting k"});
        }
    }
}

TEST_F(PreferenceStoreExtTest, StringsThatAreNotUtf8AreRefused) {
    // Five ways to be invalid: a byte that UTF-8 never uses, a lead byte without its continuation,
    // an overlong form, an encoded surrogate, and a code point above U+10FFFF.
    for (const char* bad : {"\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        // PrintToString escapes the bytes, so the trace stays readable although the string is not
        // valid text.
        SCOPED_TRACE(testing::PrintToString(std::string(bad)));
        testing_support::LogCapture log;
        EXPECT_FALSE(PreferenceStoreExt::SetStringArray("k", std::vector<std::string>{"ok", bad}));
        // No case may write, so the key stays absent through the whole loop, even though the first
        // string of each array is valid.
        EXPECT_FALSE(Store().HasKey("k"));
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Strings must be valid UTF-8 when setting k"});
    }
}

// What the store refuses (a bad key, an entry too long) makes the setter return false and write
// nothing; nothing is logged for it.
TEST_F(PreferenceStoreExtTest, StoreRefusalsReturnFalse) {
    // One byte over the limit, the shortest key that is refused for its length.
    const std::string longKey(PreferenceStore::kMaxKeyBytes + 1, 'k');
    EXPECT_FALSE(PreferenceStoreExt::SetBool("", true));
    EXPECT_FALSE(PreferenceStoreExt::SetIntArray("", std::vector<std::int32_t>{1}));
    EXPECT_FALSE(PreferenceStoreExt::SetVector3(longKey, {1, 2, 3}));
    EXPECT_FALSE(PreferenceStoreExt::SetBoolArray(longKey, std::vector<bool>{true}));
    EXPECT_FALSE(PreferenceStoreExt::SetStringArray(longKey, std::vector<std::string>{"a"}));
    // Too long for a string entry once encoded.
    EXPECT_FALSE(PreferenceStoreExt::SetIntArray("big", std::vector<std::int32_t>(PreferenceStore::kMaxStringBytes / 4)));
    // A quarter of the limit in four-byte ints already makes about as many bytes as the entry may
    // have, and Base64 then turns every 3 bytes into 4 characters, about a third more.
    EXPECT_FALSE(Store().HasKey("big"));

    // A key whose "_highBits" entry would be too long: neither half is written.
    const std::string key(PreferenceStore::kMaxKeyBytes - 8, 'k'); // + "_lowBits" fits, + "_highBits" does not
    // The suffixes are 8 and 9 characters long, so the low key is exactly at the limit and the
    // high key one byte over it.
    EXPECT_FALSE(PreferenceStoreExt::SetLong(key, 5));
    // A low half left behind would later be joined with a default high half and read as a number
    // nobody stored.
    EXPECT_FALSE(Store().HasKey(key + "_lowBits"));
    // Also covers the refused calls further up: none of them may have marked the store as changed.
    EXPECT_FALSE(Store().IsDirty());
    EXPECT_TRUE(Errors().empty());
}

// ---- diagnostics ----------------------------------------------------------------------------------

TEST_F(PreferenceStoreExtTest, ShowArrayTypeNamesTheStoredType) {
    ASSERT_TRUE(PreferenceStoreExt::SetIntArray("ints", std::vector<std::int32_t>{1}));
    // A single colour is kept as a float array, which is why the expected message below says Float
    // and not Color.
    ASSERT_TRUE(PreferenceStoreExt::SetColor("colour", Color::Red()));
    ASSERT_TRUE(PreferenceStoreExt::SetBoolArray("bools", std::vector<bool>{true}));
    ASSERT_TRUE(PreferenceStoreExt::SetStringArray("names", std::vector<std::string>{"a|b"}));
    Store().SetString("odd", "CQAAAAA=");
    PreferenceStoreExt::ShowArrayType("ints");
    PreferenceStoreExt::ShowArrayType("colour");
    PreferenceStoreExt::ShowArrayType("bools");
    PreferenceStoreExt::ShowArrayType("names");
    // A missing key adds no line, so five calls lead to four messages.
    PreferenceStoreExt::ShowArrayType("missing");
    EXPECT_EQ(log_.At(spdlog::level::info),
              (std::vector<std::string>{"ints is a Int32 array", "colour is a Float array", "bools is a Bool array",
                                        "names is a String array"}));
    EXPECT_TRUE(Errors().empty());
    // Called after the check for no errors, so the single message below can come from this entry
    // alone.
    PreferenceStoreExt::ShowArrayType("odd");
    EXPECT_EQ(Errors(), std::vector<std::string>{"Corrupt preference file for odd"});
}
