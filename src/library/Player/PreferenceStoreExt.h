#pragma once
// Typed values in the preference store beyond its own int, float and string: booleans, 64-bit
// integers, vectors, quaternions, colours, and arrays of them (and of strings), on top of
// platform::PreferenceStore::Current().
//
// Stored formats (these are the saved data's format; do not change them):
//   bool          an int entry, 1 or 0
//   int64 K       int entries K + "_lowBits" and K + "_highBits", each half as a signed 32-bit value
//   vec2/vec3/quat/colour   a Float array of 2/3/4/4 components (x, y, z, w / r, g, b, a)
//   numeric array a string entry: Base64 of [type code][n elements of k components, 4 bytes each,
//                 least significant byte first]; no count, n = (length - 1) / (4 k)
//   bool array    Base64 of [2][count n, 4 bytes LSB first][ceil(n/8) bytes, element i = bit i%8 of
//                 byte i/8, least significant bit first]
//   string array  Base64 of [3][one length byte per string, in UTF-16 code units] + "|" + the strings
//                 concatenated
// Type codes: Float 0, Int32 1, Bool 2, String 3, Vector2 4, Vector3 5, Quaternion 6, Color 7.
// Bytes are in this order on any host.
//
// Setters return true when the entry was written, false when the store refused it (a bad key, a
// value too long for it) or the input was refused (logged). Getters of arrays return an empty array
// for a missing key or a refused entry (logged as an error: corrupt, or of another type); the single
// values then fall back to zero, the identity or transparent black. A stored text that is not valid
// Base64 throws PlenkLibrary::Player::Base64Error to the caller.
//
// Strings are UTF-8 here; their lengths are counted in UTF-16 code units (1 for a character below
// U+10000, 2 above), at most 255 per string. A string that is not valid UTF-8 is refused.
//
// Shares one scratch cursor between all calls: main thread only, not reentrant.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Color.h"

class PreferenceStoreExt {
public:
    PreferenceStoreExt() = delete;

    static bool SetBool(std::string_view name, bool value);
    static bool GetBool(std::string_view name);
    static bool GetBool(std::string_view name, bool defaultValue);

    static bool SetLong(std::string_view key, std::int64_t value);
    static std::int64_t GetLong(std::string_view key);
    static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue);
    static void SplitLong(std::int64_t input, std::int32_t& lowBits, std::int32_t& highBits);

    static bool SetVector2(std::string_view key, const glm::vec2& value);
    static bool SetVector3(std::string_view key, const glm::vec3& value);
    static bool SetQuaternion(std::string_view key, const glm::quat& value);
    static bool SetColor(std::string_view key, const platform::Color& value);

    static glm::vec2 GetVector2(std::string_view key);
    static glm::vec2 GetVector2(std::string_view key, const glm::vec2& defaultValue);
    static glm::vec3 GetVector3(std::string_view key);
    static glm::vec3 GetVector3(std::string_view key, const glm::vec3& defaultValue);
    static glm::quat GetQuaternion(std::string_view key);
    static glm::quat GetQuaternion(std::string_view key, const glm::quat& defaultValue);
    static platform::Color GetColor(std::string_view key);
    static platform::Color GetColor(std::string_view key, const platform::Color& defaultValue);

    static bool SetIntArray(std::string_view key, std::span<const std::int32_t> values);
    static bool SetFloatArray(std::string_view key, std::span<const float> values);
    static bool SetVector2Array(std::string_view key, std::span<const glm::vec2> values);
    static bool SetVector3Array(std::string_view key, std::span<const glm::vec3> values);
    static bool SetQuaternionArray(std::string_view key, std::span<const glm::quat> values);
    static bool SetColorArray(std::string_view key, std::span<const platform::Color> values);

    // With a default: a missing key gives defaultSize copies of defaultValue (a negative
    // defaultSize throws std::invalid_argument).
    static std::vector<std::int32_t> GetIntArray(std::string_view key);
    static std::vector<std::int32_t> GetIntArray(std::string_view key, std::int32_t defaultValue, std::int32_t defaultSize);
    static std::vector<float> GetFloatArray(std::string_view key);
    static std::vector<float> GetFloatArray(std::string_view key, float defaultValue, std::int32_t defaultSize);
    static std::vector<glm::vec2> GetVector2Array(std::string_view key);
    static std::vector<glm::vec2> GetVector2Array(std::string_view key, const glm::vec2& defaultValue, std::int32_t defaultSize);
    static std::vector<glm::vec3> GetVector3Array(std::string_view key);
    static std::vector<glm::vec3> GetVector3Array(std::string_view key, const glm::vec3& defaultValue, std::int32_t defaultSize);
    static std::vector<glm::quat> GetQuaternionArray(std::string_view key);
    static std::vector<glm::quat> GetQuaternionArray(std::string_view key, const glm::quat& defaultValue, std::int32_t defaultSize);
    static std::vector<platform::Color> GetColorArray(std::string_view key);
    static std::vector<platform::Color> GetColorArray(std::string_view key, const platform::Color& defaultValue,
                                                      std::int32_t defaultSize);

    static bool SetBoolArray(std::string_view key, const std::vector<bool>& values);
    static bool SetBoolArray(std::string_view key, std::span<const bool> values);
    static std::vector<bool> GetBoolArray(std::string_view key);
    static std::vector<bool> GetBoolArray(std::string_view key, bool defaultValue, std::int32_t defaultSize);

    static bool SetStringArray(std::string_view key, std::span<const std::string> values);
    static std::vector<std::string> GetStringArray(std::string_view key);
    static std::vector<std::string> GetStringArray(std::string_view key, std::string_view defaultValue, std::int32_t defaultSize);

    // Logs (as information) key + " is a " + type name + " array" when the entry holds a typed block.
    static void ShowArrayType(std::string_view key);

private:
    enum class ArrayType : std::uint8_t {
        Float = 0,
        Int32 = 1,
        Bool = 2,
        String = 3,
        Vector2 = 4,
        Vector3 = 5,
        Quaternion = 6,
        Color = 7,
    };
    static const char* TypeName(ArrayType type);

    // 0/0 on a little-endian host, 3/1 on a big-endian one: where byte i of a 4-byte value sits in
    // host order.
    static std::int32_t endianDiff1;
    static std::int32_t endianDiff2;
    // The cursor into the block being written or read, and one value in host byte order.
    static std::int32_t idx;
    static std::array<std::uint8_t, 4> byteBlock;

    static void Initialize();
    static bool SaveBytes(std::string_view key, std::span<const std::uint8_t> bytes);

    template <class T> using Writer = void (*)(std::span<const T> array, std::size_t i, std::vector<std::uint8_t>& bytes);
    template <class T> using Reader = void (*)(std::vector<T>& list, const std::vector<std::uint8_t>& bytes);

    template <class T>
    static bool SetValue(std::string_view key, std::span<const T> array, ArrayType type, int k, Writer<T> convert);
    template <class T> static void GetValue(std::string_view key, std::vector<T>& list, ArrayType type, int k, Reader<T> convert);
    template <class T> static std::vector<T> GetArrayOrDefault(std::string_view key, const T& defaultValue,
                                                               std::int32_t defaultSize, std::vector<T> (*get)(std::string_view));

    static void ConvertFromInt(std::span<const std::int32_t> array, std::size_t i, std::vector<std::uint8_t>& bytes);
    static void ConvertFromFloat(std::span<const float> array, std::size_t i, std::vector<std::uint8_t>& bytes);
    static void ConvertFromVector2(std::span<const glm::vec2> array, std::size_t i, std::vector<std::uint8_t>& bytes);
    static void ConvertFromVector3(std::span<const glm::vec3> array, std::size_t i, std::vector<std::uint8_t>& bytes);
    static void ConvertFromQuaternion(std::span<const glm::quat> array, std::size_t i, std::vector<std::uint8_t>& bytes);
    static void ConvertFromColor(std::span<const platform::Color> array, std::size_t i, std::vector<std::uint8_t>& bytes);

    static void ConvertToInt(std::vector<std::int32_t>& list, const std::vector<std::uint8_t>& bytes);
    static void ConvertToFloat(std::vector<float>& list, const std::vector<std::uint8_t>& bytes);
    static void ConvertToVector2(std::vector<glm::vec2>& list, const std::vector<std::uint8_t>& bytes);
    static void ConvertToVector3(std::vector<glm::vec3>& list, const std::vector<std::uint8_t>& bytes);
    static void ConvertToQuaternion(std::vector<glm::quat>& list, const std::vector<std::uint8_t>& bytes);
    static void ConvertToColor(std::vector<platform::Color>& list, const std::vector<std::uint8_t>& bytes);

    static void ConvertInt32ToBytes(std::int32_t value, std::vector<std::uint8_t>& bytes);
    static void ConvertFloatToBytes(float value, std::vector<std::uint8_t>& bytes);
    static std::int32_t ConvertBytesToInt32(const std::vector<std::uint8_t>& bytes);
    static float ConvertBytesToFloat(const std::vector<std::uint8_t>& bytes);
    static void ConvertTo4Bytes(std::vector<std::uint8_t>& bytes);
    static void ConvertFrom4Bytes(const std::vector<std::uint8_t>& bytes);
};
