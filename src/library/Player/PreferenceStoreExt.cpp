/*
 * Stores values and arrays as entries of the current preference store. A typed array becomes a
 * block of one type byte and its data, saved as Base64 text; a string array puts its text after a
 * "|". Writers and readers share the static cursor idx and one scratch block, so Initialize has to
 * run before each block is converted, and two conversions must not overlap. Setters answer false
 * when the store refuses a write. Array getters log an entry of the wrong type or shape and return
 * an empty array, while malformed Base64 throws Base64Error.
 */
#include "library/Player/PreferenceStoreExt.h"

#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "library/Player/Base64.h"
#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"

using platform::Log;
using platform::PreferenceStore;
using platform::PreferenceStoreError;
using PlenkLibrary::Player::Base64;

// Offsets that turn the order of byteBlock around on a big-endian machine; both are 0 on a
// little-endian one.
std::int32_t PreferenceStoreExt::endianDiff1 = 0;
std::int32_t PreferenceStoreExt::endianDiff2 = 0;
// The next position in the block being written or read; the conversions move it on as they go.
std::int32_t PreferenceStoreExt::idx = 0;
// Holds one number in the machine's own byte order on its way to or from the block.
std::array<std::uint8_t, 4> PreferenceStoreExt::byteBlock{};

namespace {

// A string's length takes one byte of the header, so 255 is the largest that fits.
constexpr std::size_t kMaxStringUnits = 255;

// The most booleans an entry can describe: every bit of the largest block a string entry can hold.
// A larger stored count is corrupt (honouring it would allocate without bound).
constexpr std::int64_t kMaxBoolCount = static_cast<std::int64_t>(PreferenceStore::kMaxStringBytes / 4 * 3 - 5) * 8;

void LogCorrupt(std::string_view key) { Log::Error("Corrupt preference file for {}", key); }

// One UTF-8 sequence at s[pos]: its length in bytes and in UTF-16 code units, or nullopt when it is
// not well-formed (overlong forms, surrogates and values above U+10FFFF included).
struct Utf8Char {
    std::size_t bytes;
    std::size_t units;
};
// pos must lie inside s, since the first byte is read without a check; the bytes after it are
// checked against the end before they are read. U+1F600, stored as F0 9F 98 80, gives 4 bytes and
// 2 units.
std::optional<Utf8Char> NextUtf8(std::string_view s, std::size_t pos) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
    const auto cont = [&](std::size_t i) { return pos + i < s.size() && (b(i) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    if (c < 0x80) return Utf8Char{1, 1};
    // C0 and C1 could only start overlong forms, so two-byte sequences begin at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        if (cont(1)) return Utf8Char{2, 1};
    } else if (c >= 0xE0 && c <= 0xEF) {
        if (cont(1) && cont(2)) {
            const unsigned cp = ((c & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
            // The lead byte alone does not rule these cases out: E0 80 80 would decode to 0, and
            // ED A0 80 to the surrogate D800.
            if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return Utf8Char{3, 1};
        }
    } else if (c >= 0xF0 && c <= 0xF4) {
        if (cont(1) && cont(2) && cont(3)) {
            const unsigned cp = ((c & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu);
            // F0 and F4 can also lead to values outside this range. Those inside it need a
            // surrogate pair in UTF-16, hence two units.
            if (cp >= 0x10000 && cp <= 0x10FFFF) return Utf8Char{4, 2};
        }
    }
    // Reached by a stray continuation byte, a sequence cut short and the forms refused above.
    return std::nullopt;
}

// The length of s in UTF-16 code units, or nullopt when s is not valid UTF-8.
std::optional<std::size_t> Utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < s.size();) {
        const auto ch = NextUtf8(s, pos);
        if (!ch) return std::nullopt;
        pos += ch->bytes;
        units += ch->units;
    }
    return units;
}

// Advances pos over exactly `units` UTF-16 code units of text; false when the text ends first, is
// not valid UTF-8, or the count ends inside a character.
bool SkipUtf16Units(std::string_view text, std::size_t& pos, std::size_t units) {
    // A count of 0 succeeds without moving pos, which is how an empty string is read. On failure
    // pos may already have moved, so the caller has to give up on the text.
    while (units > 0) {
        if (pos >= text.size()) return false;
        const auto ch = NextUtf8(text, pos);
        if (!ch || ch->units > units) return false;
        pos += ch->bytes;
        units -= ch->units;
    }
    return true;
}

// Asked for anew at each use rather than kept, so an entry goes to whichever store is current at
// that moment.
PreferenceStore& Store() { return PreferenceStore::Current(); }

std::string Concat(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

} // namespace

// ---- byte order -----------------------------------------------------------------------------------

void PreferenceStoreExt::Initialize() {
    // The offsets make the stored order least significant byte first on both kinds of machine, so
    // a block written on one reads back on the other. 258 is stored as 2, 1, 0, 0.
    if constexpr (std::endian::native == std::endian::big) {
        endianDiff1 = 3;
        endianDiff2 = 1;
    } else {
        endianDiff1 = 0;
        endianDiff2 = 0;
    }
    // Position 0 is the type byte, so the data begins at 1. Without this reset a conversion would
    // go on where the last one stopped.
    idx = 1;
}

// With offsets 3 and 1 the sources are byteBlock 3, 2, 1, 0; with 0 and 0 they are 0, 1, 2, 3. The
// block must already have four bytes from idx on, as nothing here grows it or checks its size.
void PreferenceStoreExt::ConvertTo4Bytes(std::vector<std::uint8_t>& bytes) {
    bytes[idx] = byteBlock[endianDiff1];
    bytes[idx + 1] = byteBlock[1 + endianDiff2];
    bytes[idx + 2] = byteBlock[2 - endianDiff2];
    bytes[idx + 3] = byteBlock[3 - endianDiff1];
    idx += 4;
}

// The mirror of ConvertTo4Bytes: the same index pairs with the sides swapped, so a change to one
// has to be made to both.
void PreferenceStoreExt::ConvertFrom4Bytes(const std::vector<std::uint8_t>& bytes) {
    byteBlock[endianDiff1] = bytes[idx];
    byteBlock[1 + endianDiff2] = bytes[idx + 1];
    byteBlock[2 - endianDiff2] = bytes[idx + 2];
    byteBlock[3 - endianDiff1] = bytes[idx + 3];
    idx += 4;
}

void PreferenceStoreExt::ConvertInt32ToBytes(std::int32_t value, std::vector<std::uint8_t>& bytes) {
    // Copies the bit pattern as it is, so negative numbers need no special case.
    std::memcpy(byteBlock.data(), &value, 4);
    ConvertTo4Bytes(bytes);
}

void PreferenceStoreExt::ConvertFloatToBytes(float value, std::vector<std::uint8_t>& bytes) {
    // The stored form is the 32-bit IEEE 754 pattern, so a platform with another kind of float
    // must fail to compile here.
    static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);
    std::memcpy(byteBlock.data(), &value, 4);
    ConvertTo4Bytes(bytes);
}

std::int32_t PreferenceStoreExt::ConvertBytesToInt32(const std::vector<std::uint8_t>& bytes) {
    ConvertFrom4Bytes(bytes);
    std::int32_t value;
    std::memcpy(&value, byteBlock.data(), 4);
    return value;
}

float PreferenceStoreExt::ConvertBytesToFloat(const std::vector<std::uint8_t>& bytes) {
    ConvertFrom4Bytes(bytes);
    float value;
    std::memcpy(&value, byteBlock.data(), 4);
    return value;
}

// ---- element writers and readers ------------------------------------------------------------------

void PreferenceStoreExt::ConvertFromInt(std::span<const std::int32_t> array, std::size_t i, std::vector<std::uint8_t>& bytes) {
    // Like the other writers, it puts the element at idx and not at a place worked out from i, so
    // elements have to be written in order from 0.
    ConvertInt32ToBytes(array[i], bytes);
}

void PreferenceStoreExt::ConvertFromFloat(std::span<const float> array, std::size_t i, std::vector<std::uint8_t>& bytes) {
    ConvertFloatToBytes(array[i], bytes);
}

void PreferenceStoreExt::ConvertFromVector2(std::span<const glm::vec2> array, std::size_t i, std::vector<std::uint8_t>& bytes) {
    ConvertFloatToBytes(array[i].x, bytes);
    ConvertFloatToBytes(array[i].y, bytes);
}

void PreferenceStoreExt::ConvertFromVector3(std::span<const glm::vec3> array, std::size_t i, std::vector<std::uint8_t>& bytes) {
    ConvertFloatToBytes(array[i].x, bytes);
    ConvertFloatToBytes(array[i].y, bytes);
    ConvertFloatToBytes(array[i].z, bytes);
}

// The stored order is x, y, z, w; ConvertToQuaternion and the single-value SetQuaternion keep to
// the same one.
void PreferenceStoreExt::ConvertFromQuaternion(std::span<const glm::quat> array, std::size_t i, std::vector<std::uint8_t>& bytes) {
    ConvertFloatToBytes(array[i].x, bytes);
    ConvertFloatToBytes(array[i].y, bytes);
    ConvertFloatToBytes(array[i].z, bytes);
    ConvertFloatToBytes(array[i].w, bytes);
}

void PreferenceStoreExt::ConvertFromColor(std::span<const platform::Color> array, std::size_t i, std::vector<std::uint8_t>& bytes) {
    ConvertFloatToBytes(array[i].r, bytes);
    ConvertFloatToBytes(array[i].g, bytes);
    ConvertFloatToBytes(array[i].b, bytes);
    ConvertFloatToBytes(array[i].a, bytes);
}

void PreferenceStoreExt::ConvertToInt(std::vector<std::int32_t>& list, const std::vector<std::uint8_t>& bytes) {
    list.push_back(ConvertBytesToInt32(bytes));
}

void PreferenceStoreExt::ConvertToFloat(std::vector<float>& list, const std::vector<std::uint8_t>& bytes) {
    list.push_back(ConvertBytesToFloat(bytes));
}

void PreferenceStoreExt::ConvertToVector2(std::vector<glm::vec2>& list, const std::vector<std::uint8_t>& bytes) {
    // Read into named values first: the order in which function arguments are evaluated is not
    // fixed, and each call moves idx, so calls placed inside emplace_back could swap x and y. The
    // larger readers below do the same.
    const float x = ConvertBytesToFloat(bytes);
    const float y = ConvertBytesToFloat(bytes);
    list.emplace_back(x, y);
}

void PreferenceStoreExt::ConvertToVector3(std::vector<glm::vec3>& list, const std::vector<std::uint8_t>& bytes) {
    const float x = ConvertBytesToFloat(bytes);
    const float y = ConvertBytesToFloat(bytes);
    const float z = ConvertBytesToFloat(bytes);
    list.emplace_back(x, y, z);
}

void PreferenceStoreExt::ConvertToQuaternion(std::vector<glm::quat>& list, const std::vector<std::uint8_t>& bytes) {
    const float x = ConvertBytesToFloat(bytes);
    const float y = ConvertBytesToFloat(bytes);
    const float z = ConvertBytesToFloat(bytes);
    const float w = ConvertBytesToFloat(bytes);
    list.push_back(glm::quat(w, x, y, z)); // GLM's constructor takes w first
}

void PreferenceStoreExt::ConvertToColor(std::vector<platform::Color>& list, const std::vector<std::uint8_t>& bytes) {
    const float r = ConvertBytesToFloat(bytes);
    const float g = ConvertBytesToFloat(bytes);
    const float b = ConvertBytesToFloat(bytes);
    const float a = ConvertBytesToFloat(bytes);
    list.emplace_back(r, g, b, a);
}

// ---- the block machinery --------------------------------------------------------------------------

const char* PreferenceStoreExt::TypeName(ArrayType type) {
    switch (type) {
    case ArrayType::Float: return "Float";
    case ArrayType::Int32: return "Int32";
    case ArrayType::Bool: return "Bool";
    case ArrayType::String: return "String";
    case ArrayType::Vector2: return "Vector2";
    case ArrayType::Vector3: return "Vector3";
    case ArrayType::Quaternion: return "Quaternion";
    case ArrayType::Color: return "Color";
    }
    // Reached with a value that has no case above.
    return "?";
}

// Turns the store's refusal into false; other exceptions pass on to the caller.
bool PreferenceStoreExt::SaveBytes(std::string_view key, std::span<const std::uint8_t> bytes) {
    try {
        Store().SetString(key, Base64::Encode(bytes));
        return true;
    } catch (const PreferenceStoreError&) {
        return false;
    }
}

template <class T>
bool PreferenceStoreExt::SetValue(std::string_view key, std::span<const T> array, ArrayType type, int k, Writer<T> convert) {
    // One type byte plus k four-byte numbers per element: three Vector3 values with k = 3 take 1 +
    // 4 * 3 * 3 = 37 bytes. The writer must produce exactly k numbers per element, because the
    // block is sized once and written without bounds checks. An empty array still stores its type
    // byte.
    std::vector<std::uint8_t> bytes(1 + 4 * static_cast<std::size_t>(k) * array.size());
    bytes[0] = static_cast<std::uint8_t>(type);
    Initialize();
    for (std::size_t i = 0; i < array.size(); ++i) convert(array, i, bytes);
    return SaveBytes(key, bytes);
}

template <class T>
void PreferenceStoreExt::GetValue(std::string_view key, std::vector<T>& list, ArrayType type, int k, Reader<T> convert) {
    PreferenceStore& store = Store();
    // A missing key is no error: nothing is logged and the list stays as the caller made it.
    if (!store.HasKey(key)) return;
    const std::vector<std::uint8_t> bytes = Base64::Decode(store.GetString(key));
    const std::size_t stride = 4 * static_cast<std::size_t>(k);
    // 37 bytes read with k = 3 pass, as 36 % 12 is 0. This comes before the type check, so a Float
    // array of two numbers read as Vector3 (8 % 12) is logged as corrupt rather than as the wrong
    // type.
    if (bytes.empty() || (bytes.size() - 1) % stride != 0) {
        LogCorrupt(key);
        return;
    }
    if (bytes[0] != static_cast<std::uint8_t>(type)) {
        Log::Error("{} is not a {} array", key, TypeName(type));
        return;
    }
    Initialize();
    const std::size_t n = (bytes.size() - 1) / stride;
    list.reserve(n);
    // The readers do not look for the end of the block; the size check above is what keeps them
    // inside it. A block with only its type byte gives n = 0 and adds nothing.
    for (std::size_t i = 0; i < n; ++i) convert(list, bytes);
}

template <class T> std::vector<T> PreferenceStoreExt::GetArrayOrDefault(std::string_view key, const T& defaultValue,
                                                                        std::int32_t defaultSize,
                                                                        std::vector<T> (*get)(std::string_view)) {
    // Checked before the key is looked up, so a negative size fails even when a stored array
    // exists. Cast to size_t, -1 would ask for a huge array.
    if (defaultSize < 0) {
        throw std::invalid_argument("the default size of the preference array \"" + std::string(key) +
                                    "\" is negative: " + std::to_string(defaultSize));
    }
    // The default stands in for a missing key only. An entry of the wrong type or shape comes back
    // from get as an empty array.
    if (!Store().HasKey(key)) return std::vector<T>(static_cast<std::size_t>(defaultSize), defaultValue);
    return get(key);
}

// ---- booleans and 64-bit integers -----------------------------------------------------------------

bool PreferenceStoreExt::SetBool(std::string_view name, bool value) {
    try {
        Store().SetInt(name, value ? 1 : 0);
        return true;
    } catch (const PreferenceStoreError&) {
        return false;
    }
}

// Only a stored 1 is true; another number reads as false.
bool PreferenceStoreExt::GetBool(std::string_view name) { return Store().GetInt(name, 0) == 1; }

bool PreferenceStoreExt::GetBool(std::string_view name, bool defaultValue) {
    return Store().GetInt(name, defaultValue ? 1 : 0) == 1;
}

void PreferenceStoreExt::SplitLong(std::int64_t input, std::int32_t& lowBits, std::int32_t& highBits) {
    // Going through unsigned keeps the sign out of the shift. 4294967298 splits into low 2 and
    // high 1, and -1 into -1 and -1.
    const auto bits = static_cast<std::uint64_t>(input);
    lowBits = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
    highBits = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
}

namespace {
std::int64_t JoinLong(std::int32_t lowBits, std::int32_t highBits) {
    // The low half is widened as unsigned: for 4294967295 it is stored as -1, and sign extension
    // would fill the high half with ones.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(highBits)) << 32) |
                                     static_cast<std::uint32_t>(lowBits));
}
} // namespace

bool PreferenceStoreExt::SetLong(std::string_view key, std::int64_t value) {
    std::int32_t low = 0;
    std::int32_t high = 0;
    SplitLong(value, low, high);
    try {
        // The longer key first: if the store refuses it, nothing has been written and no half of the
        // value is left behind.
        Store().SetInt(Concat(key, "_highBits"), high);
        Store().SetInt(Concat(key, "_lowBits"), low);
        return true;
    } catch (const PreferenceStoreError&) {
        return false;
    }
}

std::int64_t PreferenceStoreExt::GetLong(std::string_view key) {
    // A half that is not stored counts as 0, so a key that was never set gives 0.
    return JoinLong(Store().GetInt(Concat(key, "_lowBits"), 0), Store().GetInt(Concat(key, "_highBits"), 0));
}

std::int64_t PreferenceStoreExt::GetLong(std::string_view key, std::int64_t defaultValue) {
    std::int32_t low = 0;
    std::int32_t high = 0;
    // Each half falls back to the matching half of the default, so with neither key stored the
    // default is put together again exactly.
    SplitLong(defaultValue, low, high);
    return JoinLong(Store().GetInt(Concat(key, "_lowBits"), low), Store().GetInt(Concat(key, "_highBits"), high));
}

// ---- single vectors, quaternions, colours ---------------------------------------------------------

bool PreferenceStoreExt::SetVector2(std::string_view key, const glm::vec2& value) {
    // Single values are stored as Float arrays, here and in the three setters below. GetVector2
    // reads such a key back, while GetVector2Array rejects it as the wrong type.
    const float c[] = {value.x, value.y};
    return SetFloatArray(key, c);
}

bool PreferenceStoreExt::SetVector3(std::string_view key, const glm::vec3& value) {
    const float c[] = {value.x, value.y, value.z};
    return SetFloatArray(key, c);
}

bool PreferenceStoreExt::SetQuaternion(std::string_view key, const glm::quat& value) {
    const float c[] = {value.x, value.y, value.z, value.w};
    return SetFloatArray(key, c);
}

bool PreferenceStoreExt::SetColor(std::string_view key, const platform::Color& value) {
    const float c[] = {value.r, value.g, value.b, value.a};
    return SetFloatArray(key, c);
}

glm::vec2 PreferenceStoreExt::GetVector2(std::string_view key) {
    const std::vector<float> c = GetFloatArray(key);
    // Too few numbers, as from a missing or wrongly typed entry, give the zero vector; numbers
    // beyond the second are ignored.
    return c.size() < 2 ? glm::vec2(0.0f) : glm::vec2(c[0], c[1]);
}

glm::vec2 PreferenceStoreExt::GetVector2(std::string_view key, const glm::vec2& defaultValue) {
    // The default applies to a missing key only; an entry with too few numbers still gives the
    // zero vector. The other getters with a default follow the same rule.
    return Store().HasKey(key) ? GetVector2(key) : defaultValue;
}

glm::vec3 PreferenceStoreExt::GetVector3(std::string_view key) {
    const std::vector<float> c = GetFloatArray(key);
    return c.size() < 3 ? glm::vec3(0.0f) : glm::vec3(c[0], c[1], c[2]);
}

glm::vec3 PreferenceStoreExt::GetVector3(std::string_view key, const glm::vec3& defaultValue) {
    return Store().HasKey(key) ? GetVector3(key) : defaultValue;
}

glm::quat PreferenceStoreExt::GetQuaternion(std::string_view key) {
    const std::vector<float> c = GetFloatArray(key);
    // Falls back to the identity rotation, since four zeros do not describe a rotation. The stored
    // w is last and moves to the front for GLM's constructor.
    return c.size() < 4 ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : glm::quat(c[3], c[0], c[1], c[2]);
}

glm::quat PreferenceStoreExt::GetQuaternion(std::string_view key, const glm::quat& defaultValue) {
    return Store().HasKey(key) ? GetQuaternion(key) : defaultValue;
}

platform::Color PreferenceStoreExt::GetColor(std::string_view key) {
    const std::vector<float> c = GetFloatArray(key);
    // Too few numbers give black with zero alpha, so fully transparent.
    return c.size() < 4 ? platform::Color(0.0f, 0.0f, 0.0f, 0.0f) : platform::Color(c[0], c[1], c[2], c[3]);
}

platform::Color PreferenceStoreExt::GetColor(std::string_view key, const platform::Color& defaultValue) {
    return Store().HasKey(key) ? GetColor(key) : defaultValue;
}

// ---- numeric arrays -------------------------------------------------------------------------------

bool PreferenceStoreExt::SetIntArray(std::string_view key, std::span<const std::int32_t> values) {
    // The fourth argument is the count of four-byte numbers per element and must agree with the
    // writer: 1 for int and float, 2 and 3 for the vectors, 4 for quaternions and colours. The
    // getters below have to pass the same counts.
    return SetValue<std::int32_t>(key, values, ArrayType::Int32, 1, &ConvertFromInt);
}

bool PreferenceStoreExt::SetFloatArray(std::string_view key, std::span<const float> values) {
    return SetValue<float>(key, values, ArrayType::Float, 1, &ConvertFromFloat);
}

bool PreferenceStoreExt::SetVector2Array(std::string_view key, std::span<const glm::vec2> values) {
    return SetValue<glm::vec2>(key, values, ArrayType::Vector2, 2, &ConvertFromVector2);
}

bool PreferenceStoreExt::SetVector3Array(std::string_view key, std::span<const glm::vec3> values) {
    return SetValue<glm::vec3>(key, values, ArrayType::Vector3, 3, &ConvertFromVector3);
}

bool PreferenceStoreExt::SetQuaternionArray(std::string_view key, std::span<const glm::quat> values) {
    return SetValue<glm::quat>(key, values, ArrayType::Quaternion, 4, &ConvertFromQuaternion);
}

bool PreferenceStoreExt::SetColorArray(std::string_view key, std::span<const platform::Color> values) {
    return SetValue<platform::Color>(key, values, ArrayType::Color, 4, &ConvertFromColor);
}

std::vector<std::int32_t> PreferenceStoreExt::GetIntArray(std::string_view key) {
    std::vector<std::int32_t> list;
    // The list stays empty for a missing, mismatched or corrupt entry, so the caller cannot tell
    // these from a stored empty array.
    GetValue<std::int32_t>(key, list, ArrayType::Int32, 1, &ConvertToInt);
    return list;
}

std::vector<std::int32_t> PreferenceStoreExt::GetIntArray(std::string_view key, std::int32_t defaultValue,
                                                          std::int32_t defaultSize) {
    // GetIntArray is overloaded; the parameter type in GetArrayOrDefault picks the one that takes
    // only a key, so this does not call itself.
    return GetArrayOrDefault<std::int32_t>(key, defaultValue, defaultSize, &GetIntArray);
}

std::vector<float> PreferenceStoreExt::GetFloatArray(std::string_view key) {
    std::vector<float> list;
    GetValue<float>(key, list, ArrayType::Float, 1, &ConvertToFloat);
    return list;
}

std::vector<float> PreferenceStoreExt::GetFloatArray(std::string_view key, float defaultValue, std::int32_t defaultSize) {
    return GetArrayOrDefault<float>(key, defaultValue, defaultSize, &GetFloatArray);
}

std::vector<glm::vec2> PreferenceStoreExt::GetVector2Array(std::string_view key) {
    std::vector<glm::vec2> list;
    GetValue<glm::vec2>(key, list, ArrayType::Vector2, 2, &ConvertToVector2);
    return list;
}

std::vector<glm::vec2> PreferenceStoreExt::GetVector2Array(std::string_view key, const glm::vec2& defaultValue,
                                                           std::int32_t defaultSize) {
    return GetArrayOrDefault<glm::vec2>(key, defaultValue, defaultSize, &GetVector2Array);
}

std::vector<glm::vec3> PreferenceStoreExt::GetVector3Array(std::string_view key) {
    std::vector<glm::vec3> list;
    GetValue<glm::vec3>(key, list, ArrayType::Vector3, 3, &ConvertToVector3);
    return list;
}

std::vector<glm::vec3> PreferenceStoreExt::GetVector3Array(std::string_view key, const glm::vec3& defaultValue,
                                                           std::int32_t defaultSize) {
    return GetArrayOrDefault<glm::vec3>(key, defaultValue, defaultSize, &GetVector3Array);
}

std::vector<glm::quat> PreferenceStoreExt::GetQuaternionArray(std::string_view key) {
    std::vector<glm::quat> list;
    GetValue<glm::quat>(key, list, ArrayType::Quaternion, 4, &ConvertToQuaternion);
    return list;
}

std::vector<glm::quat> PreferenceStoreExt::GetQuaternionArray(std::string_view key, const glm::quat& defaultValue,
                                                              std::int32_t defaultSize) {
    return GetArrayOrDefault<glm::quat>(key, defaultValue, defaultSize, &GetQuaternionArray);
}

std::vector<platform::Color> PreferenceStoreExt::GetColorArray(std::string_view key) {
    std::vector<platform::Color> list;
    GetValue<platform::Color>(key, list, ArrayType::Color, 4, &ConvertToColor);
    return list;
}

std::vector<platform::Color> PreferenceStoreExt::GetColorArray(std::string_view key, const platform::Color& defaultValue,
                                                               std::int32_t defaultSize) {
    return GetArrayOrDefault<platform::Color>(key, defaultValue, defaultSize, &GetColorArray);
}

// ---- boolean arrays -------------------------------------------------------------------------------

bool PreferenceStoreExt::SetBoolArray(std::string_view key, const std::vector<bool>& values) {
    // The count is stored as a signed 32-bit number, so a longer array could not be described.
    if (values.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Log::Error("Too many entries in the boolean array when setting {}", key);
        return false;
    }
    const auto n = static_cast<std::int32_t>(values.size());
    // One type byte, four count bytes and one bit per value, rounded up to whole bytes: 10 values
    // take 5 + 17 / 8 = 7. The count is stored because the last byte may have unused bits.
    std::vector<std::uint8_t> bytes(5 + (values.size() + 7) / 8, 0);
    bytes[0] = static_cast<std::uint8_t>(ArrayType::Bool);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The lowest bit comes first: value 9 goes to byte 5 + 9 / 8 = 6 as bit 1.
        if (values[i]) bytes[5 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    // Sets idx to 1, so the count lands in bytes 1 to 4, between the type byte and the bits.
    Initialize();
    ConvertInt32ToBytes(n, bytes);
    return SaveBytes(key, bytes);
}

bool PreferenceStoreExt::SetBoolArray(std::string_view key, std::span<const bool> values) {
    // std::vector<bool> packs its values and cannot be viewed as a span, so the values are copied
    // to reach the overload above.
    return SetBoolArray(key, std::vector<bool>(values.begin(), values.end()));
}

std::vector<bool> PreferenceStoreExt::GetBoolArray(std::string_view key) {
    PreferenceStore& store = Store();
    if (!store.HasKey(key)) return {};
    const std::vector<std::uint8_t> bytes = Base64::Decode(store.GetString(key));
    // Fewer than five bytes cannot hold the type byte and the count.
    if (bytes.size() < 5) {
        LogCorrupt(key);
        return {};
    }
    if (bytes[0] != static_cast<std::uint8_t>(ArrayType::Bool)) {
        Log::Error("{} is not a boolean array", key);
        return {};
    }
    Initialize();
    const std::int32_t n = ConvertBytesToInt32(bytes);
    // A negative count, or one no entry could hold, is a corrupt entry.
    if (n < 0 || n > kMaxBoolCount) {
        LogCorrupt(key);
        return {};
    }
    // n comes from the stored entry, so the size of this allocation relies on the range check
    // before it.
    std::vector<bool> values(static_cast<std::size_t>(n), false);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t at = 5 + i / 8;
        values[i] = at < bytes.size() && ((bytes[at] >> (i % 8)) & 1u) != 0; // bits past the end read false
    }
    return values;
}

// Follows the same steps as GetArrayOrDefault: the size is checked first, and the default serves a
// missing key only.
std::vector<bool> PreferenceStoreExt::GetBoolArray(std::string_view key, bool defaultValue, std::int32_t defaultSize) {
    if (defaultSize < 0) {
        throw std::invalid_argument("the default size of the preference array \"" + std::string(key) +
                                    "\" is negative: " + std::to_string(defaultSize));
    }
    if (!Store().HasKey(key)) return std::vector<bool>(static_cast<std::size_t>(defaultSize), defaultValue);
    return GetBoolArray(key);
}

// ---- string arrays --------------------------------------------------------------------------------

bool PreferenceStoreExt::SetStringArray(std::string_view key, std::span<const std::string> values) {
    // One type byte, then one length byte per string. For "ab" and "é" the lengths are 2 and 1, so
    // three header bytes become four Base64 characters, and "|abé" follows them.
    std::vector<std::uint8_t> header(values.size() + 1);
    header[0] = static_cast<std::uint8_t>(ArrayType::String);
    Initialize();
    std::size_t textBytes = 0;
    for (const std::string& s : values) {
        // Lengths count UTF-16 units and not bytes: "é" is two bytes but one unit. GetStringArray
        // cuts the text by the same measure.
        const std::optional<std::size_t> units = Utf16Length(s);
        if (!units) {
            Log::Error("Strings must be valid UTF-8 when setting {}", key);
            // The strings are checked before the store is touched, so on this return an earlier
            // entry under the key stays as it was.
            return false;
        }
        if (*units > kMaxStringUnits) {
            Log::Error("Strings cannot be longer than 255 characters when setting {}", key);
            return false;
        }
        header[idx] = static_cast<std::uint8_t>(*units);
        ++idx;
        textBytes += s.size();
    }
    std::string text = Base64::Encode(header);
    text.reserve(text.size() + 1 + textBytes);
    // "|" is not in the Base64 alphabet, so the first one ends the header even when the strings
    // contain more of them.
    text += '|';
    for (const std::string& s : values) text += s;
    try {
        Store().SetString(key, text);
        return true;
    } catch (const PreferenceStoreError&) {
        return false;
    }
}

std::vector<std::string> PreferenceStoreExt::GetStringArray(std::string_view key) {
    PreferenceStore& store = Store();
    if (!store.HasKey(key)) return {};
    const std::string text = store.GetString(key);
    const std::size_t bar = text.find('|');
    // The smallest header is the type byte alone, which takes four Base64 characters.
    if (bar == std::string::npos || bar < 4) {
        LogCorrupt(key);
        return {};
    }
    const std::vector<std::uint8_t> header = Base64::Decode(std::string_view(text).substr(0, bar));
    if (header.empty() || header[0] != static_cast<std::uint8_t>(ArrayType::String)) {
        Log::Error("{} is not a string array", key);
        return {};
    }
    Initialize();
    const std::string_view strings = std::string_view(text).substr(bar + 1);
    std::vector<std::string> values;
    values.reserve(header.size() - 1);
    std::size_t pos = 0;
    for (std::size_t i = 1; i < header.size(); ++i) {
        const std::size_t start = pos;
        // idx and i both start at 1 and move together, so this is the length byte of string i - 1.
        if (!SkipUtf16Units(strings, pos, header[idx])) {
            LogCorrupt(key);
            // After one bad length the places of the later strings are unknown, so the strings
            // already read are dropped as well.
            return {};
        }
        ++idx;
        values.emplace_back(strings.substr(start, pos - start));
    }
    // Text left over after the last string is not looked at.
    return values;
}

std::vector<std::string> PreferenceStoreExt::GetStringArray(std::string_view key, std::string_view defaultValue,
                                                            std::int32_t defaultSize) {
    if (defaultSize < 0) {
        throw std::invalid_argument("the default size of the preference array \"" + std::string(key) +
                                    "\" is negative: " + std::to_string(defaultSize));
    }
    if (!Store().HasKey(key)) return std::vector<std::string>(static_cast<std::size_t>(defaultSize), std::string(defaultValue));
    return GetStringArray(key);
}

// ---- diagnostics ----------------------------------------------------------------------------------

void PreferenceStoreExt::ShowArrayType(std::string_view key) {
    // Serves both layouts: without a "|" find gives npos, and substr then takes the whole text.
    const std::string text = Store().GetString(key);
    // A string array's Base64 block ends at its first "|".
    const std::vector<std::uint8_t> bytes = Base64::Decode(std::string_view(text).substr(0, text.find('|')));
    // An empty text decodes to no bytes, so there is no type to show and nothing is logged.
    if (bytes.empty()) return;
    // Checks the byte before it is cast to ArrayType, with Color taken as the highest type.
    if (bytes[0] > static_cast<std::uint8_t>(ArrayType::Color)) {
        LogCorrupt(key);
        return;
    }
    Log::Info("{} is a {} array", key, TypeName(static_cast<ArrayType>(bytes[0])));
}
