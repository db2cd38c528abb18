#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "FuzzTargets.h"
#include "library/Player/Base64.h"
#include "library/Player/PreferenceStoreExt.h"
#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"

namespace fuzz_targets {
namespace {

platform::PreferenceStore& Store() {
    static const std::unique_ptr<platform::PreferenceStore> store = [] {
        platform::Log::SetEnabled(false); // every refused entry is logged; millions of them here
        auto s = platform::PreferenceStore::InMemory();
        platform::PreferenceStore::SetCurrent(s.get());
        return s;
    }();
    return *store;
}

// Every getter that decodes the entry `key`.
void ReadBack(std::string_view key) {
    using P = PreferenceStoreExt;
    try {
        P::GetIntArray(key);
        P::GetIntArray(key, 7, 3);
        P::GetFloatArray(key);
        P::GetVector2Array(key);
        P::GetVector3Array(key);
        P::GetQuaternionArray(key);
        P::GetColorArray(key);
        P::GetBoolArray(key);
        P::GetBoolArray(key, true, 5);
        P::GetStringArray(key);
        P::GetStringArray(key, "x", 2);
        P::GetVector2(key);
        P::GetVector3(key);
        P::GetQuaternion(key);
        P::GetColor(key);
        P::ShowArrayType(key);
    } catch (const PlenkLibrary::Player::Base64Error&) {}
}

} // namespace

void PreferenceDecoderInput(const std::uint8_t* data, std::size_t size) {
    platform::PreferenceStore& store = Store();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        PlenkLibrary::Player::Base64::Decode(text);
    } catch (const PlenkLibrary::Player::Base64Error&) {}
    if (size > platform::PreferenceStore::kMaxStringBytes / 2) return;
    // As it is, and as the Base64 of its bytes (so the block decoders see any payload).
    try {
        store.SetString("raw", text);
        ReadBack("raw");
    } catch (const platform::PreferenceStoreError&) {
        // a text the store itself refuses (not UTF-8, say)
    }
    store.SetString("block", PlenkLibrary::Player::Base64::Encode(std::span<const std::uint8_t>(data, size)));
    ReadBack("block");
    store.DeleteAll();
}

} // namespace fuzz_targets
