#include "player/PlayerAccount.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "interface/GUI.h"
#include "platform/core/Object.h"
#include "platform/store/PreferenceStore.h"
#include "player/PlayerItem.h"
#include "player/PlayerItems.h"
#include "player/SawSkinItem.h"

namespace PlenkLibrary {

namespace {

using Player::PlayerItems;
using GUI = Assets::Scripts::User::Interface::Graphics::GUI;

constexpr const char* kTesterRibbonShown = "TesterRibbonShown";
constexpr const char* kVibrationOff = "VibrationOff";
constexpr const char* kSoundMuted = "SoundMuted";
constexpr const char* kBestScore = "BestScore";
constexpr const char* kSelectedSkin = "SelectedSkin";
constexpr const char* kGamesPlayed = "GamesPlayed";
constexpr const char* kConsecutiveNearMisses = "ConsecutiveNearMisses";
constexpr const char* kSawSkins = "SawSkins";
constexpr const char* kMisc = "Misc";

platform::PreferenceStore& Store() { return platform::PreferenceStore::Current(); }

// "SawSkins3", "Misc-1": the prefix followed by the id in decimal.
std::string ItemKey(std::string_view prefix, std::int32_t id) {
    std::string key(prefix);
    key += std::to_string(id);
    return key;
}

const SawSkinItem& FirstSkin() {
    const std::vector<SawSkinItem>& skins = PlayerItems::SawSkins();
    if (skins.empty()) throw std::out_of_range("the catalogue has no saw skins: its first skin is the default skin");
    return skins.front();
}

GUI& Interface() {
    GUI* gui = GUI::Instance();
    if (gui == nullptr) throw platform::MissingObjectError("the interface root (GUI) does not exist yet");
    return *gui;
}

} // namespace

PlayerAccount::PlayerAccount() : multiplier(1) { AddAlwaysUnlocked(); }

void PlayerAccount::AddAlwaysUnlocked() {
    unlockedItems.insert(FirstSkin().id);
    for (const Player::PlayerItem& item : PlayerItems::Misc()) unlockedItems.insert(item.id);
    for (const SawSkinItem& skin : PlayerItems::SawSkins())
        if (skin.currency != Currency::Score && skin.currency != Currency::ConsecutiveNearMisses)
            unlockedItems.insert(skin.id);
}

void PlayerAccount::SetScore(std::int32_t value) {
    score = value;
    if (value > bestScore) {
        bestScore = value;
        Interface().SetBestScore(value);
    } else {
        Interface().SetScore(value);
    }
}

void PlayerAccount::SetMultiplier(std::int32_t value) {
    multiplier = value;
    Interface().SetMultiplier(value);
}

const SawSkinItem& PlayerAccount::SelectedSkin() const {
    if (selectedSkin != nullptr) {
        // The choice points into the catalogue's list; one made with another catalogue (a scene
        // since unloaded) counts as none.
        const std::vector<SawSkinItem>& skins = PlayerItems::SawSkins();
        if (!skins.empty() && selectedSkin >= skins.data() && selectedSkin < skins.data() + skins.size())
            return *selectedSkin;
    }
    return FirstSkin();
}

void PlayerAccount::Load() {
    platform::PreferenceStore& store = Store();
    // Every key read here is one Save writes: room is made for each as it is read, so that the
    // first save (at the end of the first run) allocates nothing.
    const auto read = [&store](std::string_view key) {
        store.ReserveKey(key);
        return store.GetInt(key, 0);
    };
    testerRibbonShown = read(kTesterRibbonShown) == 1;
    soundMuted = read(kSoundMuted) == 1;
    vibrationOff = read(kVibrationOff) == 1;
    bestScore = read(kBestScore);
    selectedSkin = PlayerItems::GetSawSkinItemById(read(kSelectedSkin));
    gamesPlayed = read(kGamesPlayed);
    consecutiveNearMisses = read(kConsecutiveNearMisses);

    std::unordered_set<std::int32_t> unlocked;
    for (const SawSkinItem& skin : PlayerItems::SawSkins())
        if (read(ItemKey(kSawSkins, skin.id)) == 1) unlocked.insert(skin.id);
    for (const Player::PlayerItem& item : PlayerItems::Misc())
        if (read(ItemKey(kMisc, item.id)) == 1) unlocked.insert(item.id);
    unlockedItems = std::move(unlocked);
    AddAlwaysUnlocked();
}

void PlayerAccount::Save() {
    platform::PreferenceStore& store = Store();
    store.SetInt(kTesterRibbonShown, testerRibbonShown ? 1 : 0);
    store.SetInt(kSoundMuted, soundMuted ? 1 : 0);
    store.SetInt(kVibrationOff, vibrationOff ? 1 : 0);
    store.SetInt(kBestScore, bestScore);
    store.SetInt(kSelectedSkin, SelectedSkin().id);
    store.SetInt(kGamesPlayed, gamesPlayed);
    store.SetInt(kConsecutiveNearMisses, consecutiveNearMisses);
    for (const SawSkinItem& skin : PlayerItems::SawSkins())
        store.SetInt(ItemKey(kSawSkins, skin.id), ItemIsUnlocked(skin) ? 1 : 0);
    for (const Player::PlayerItem& item : PlayerItems::Misc())
        store.SetInt(ItemKey(kMisc, item.id), ItemIsUnlocked(item) ? 1 : 0);
}

void PlayerAccount::UnlockItem(const Player::PlayerItem& playerItem) {
    unlockedItems.insert(playerItem.id);
    Save();
}

void PlayerAccount::LockItem(const Player::PlayerItem& playerItem) {
    unlockedItems.erase(playerItem.id);
    Save();
}

bool PlayerAccount::ItemIsUnlocked(const Player::PlayerItem& playerItem) const {
    return unlockedItems.contains(playerItem.id);
}

} // namespace PlenkLibrary
