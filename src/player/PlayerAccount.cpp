/*
 * Changes a player's progress in memory, announces it to the interface and moves the lasting part
 * to and from the preference store. Catalogue ids tie the parts together: the unlocked set, the
 * badge list and the per-item keys go by them, so the catalogue must be there before an account is
 * made, loaded or saved. Score and multiplier changes are announced but not saved, lock changes
 * are saved and then announced, and badge changes write just their own key.
 */
#include "player/PlayerAccount.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/EngineContext.h"
#include "platform/core/Object.h"
#include "platform/store/PreferenceStore.h"
#include "player/PlayerItem.h"
#include "player/PlayerItems.h"
#include "player/SawSkinItem.h"

namespace PlenkLibrary {

namespace {

using Player::PlayerItems;

// Renaming a key loses what was saved under the old name: Load would find nothing there and read
// 0.
constexpr const char* kTesterRibbonShown = "TesterRibbonShown";
constexpr const char* kVibrationOff = "VibrationOff";
constexpr const char* kSoundMuted = "SoundMuted";
constexpr const char* kBestScore = "BestScore";
constexpr const char* kSelectedSkin = "SelectedSkin";
constexpr const char* kGamesPlayed = "GamesPlayed";
constexpr const char* kConsecutiveNearMisses = "ConsecutiveNearMisses";
constexpr const char* kSawSkins = "SawSkins";
constexpr const char* kMisc = "Misc";
constexpr const char* kNewSkinsWithinReach = "NewSkinsWithinReach";
// Skin ids that have a bit in NewSkinsWithinReach (the sign bit is left alone).
constexpr std::int32_t kMaxBitId = 30;

// Guards the shifts in Load and StoreNewlyWithinReach: shifting by a negative id such as -1 is
// undefined, and id 31 would land on the sign bit.
bool HasBit(std::int32_t id) { return id >= 0 && id <= kMaxBitId; }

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

struct AccountAnnouncements {
    std::vector<PlayerAccount::ValueHandler> score;
    std::vector<PlayerAccount::ValueHandler> bestScore;
    std::vector<PlayerAccount::ValueHandler> multiplier;
    std::vector<PlayerAccount::UnlockHandler> unlocks;
};

AccountAnnouncements& Announcements() { return platform::EngineContext::Current().Get<AccountAnnouncements>(); }

// Calls each handler in list order, from a copy, so a handler that adds to the list does not pull
// the running one away.
template <class Handler, class... Args> void Announce(const std::vector<Handler>& handlers, const Args&... args) {
    // The size is read again on each turn, so a handler added during the announcement is still
    // called in it. An index also survives the reallocation that such an addition can cause.
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        const Handler handler = handlers[i];
        handler(args...);
    }
}

// A value the interface must show: nobody listening means there is no interface root yet.
void Show(const std::vector<PlayerAccount::ValueHandler>& handlers, std::int32_t value) {
    if (handlers.empty()) throw platform::MissingObjectError("the interface root (GUI) does not exist yet");
    Announce(handlers, value);
}

} // namespace

std::vector<PlayerAccount::ValueHandler>& PlayerAccount::ScoreEvents() { return Announcements().score; }
std::vector<PlayerAccount::ValueHandler>& PlayerAccount::BestScoreEvents() { return Announcements().bestScore; }
std::vector<PlayerAccount::ValueHandler>& PlayerAccount::MultiplierEvents() { return Announcements().multiplier; }
std::vector<PlayerAccount::UnlockHandler>& PlayerAccount::UnlockEvents() { return Announcements().unlocks; }

PlayerAccount::PlayerAccount() : multiplier(1) {
    AddAlwaysUnlocked();
    newlyWithinReach.reserve(PlayerItems::SawSkins().size());
}

void PlayerAccount::AddAlwaysUnlocked() {
    unlockedItems.insert(FirstSkin().id);
    for (const Player::PlayerItem& item : PlayerItems::Misc()) unlockedItems.insert(item.id);
    // Tested as neither of the two known kinds, so a skin with the value 1 (None in the type
    // description) counts as free, and so does one with an unknown number.
    for (const SawSkinItem& skin : PlayerItems::SawSkins())
        if (skin.currency != Currency::Score && skin.currency != Currency::ConsecutiveNearMisses) unlockedItems.insert(skin.id);
}

// The new value is stored before the handlers run, so it stays even when Show throws. Equalling
// the record is not beating it: with a best of 10, a score of 10 goes to the score handlers and 11
// to the best-score handlers.
void PlayerAccount::SetScore(std::int32_t value) {
    score = value;
    if (value > bestScore) {
        bestScore = value;
        Show(Announcements().bestScore, value);
    } else {
        Show(Announcements().score, value);
    }
}

// There is no check for an unchanged value: setting the same multiplier again announces it again.
void PlayerAccount::SetMultiplier(std::int32_t value) {
    multiplier = value;
    Show(Announcements().multiplier, value);
}

const SawSkinItem& PlayerAccount::SelectedSkin() const {
    if (selectedSkin != nullptr) {
        // The choice points into the catalogue's list; one made with another catalogue (a scene
        // since unloaded) counts as none.
        const std::vector<SawSkinItem>& skins = PlayerItems::SawSkins();
        // The range is checked before the pointer is followed, because the list it was taken from
        // may be gone.
        if (!skins.empty() && selectedSkin >= skins.data() && selectedSkin < skins.data() + skins.size()) return *selectedSkin;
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
    // With no saved choice this looks up id 0. Should the lookup give null, SelectedSkin falls
    // back to the first skin.
    selectedSkin = PlayerItems::GetSawSkinItemById(read(kSelectedSkin));
    gamesPlayed = read(kGamesPlayed);
    consecutiveNearMisses = read(kConsecutiveNearMisses);

    // Collected in a fresh set that then replaces the old one, so an unlock made in memory but
    // never saved does not survive a Load.
    std::unordered_set<std::int32_t> unlocked;
    for (const SawSkinItem& skin : PlayerItems::SawSkins())
        if (read(ItemKey(kSawSkins, skin.id)) == 1) unlocked.insert(skin.id);
    for (const Player::PlayerItem& item : PlayerItems::Misc())
        if (read(ItemKey(kMisc, item.id)) == 1) unlocked.insert(item.id);
    unlockedItems = std::move(unlocked);
    // Must follow the replacement above, which would otherwise wipe these ids. It also overrides a
    // stored 0 for an item that is always unlocked.
    AddAlwaysUnlocked();

    // Only skins of this catalogue: a bit of a skin since removed would light a badge for ever.
    const auto news = static_cast<std::uint32_t>(read(kNewSkinsWithinReach));
    newlyWithinReach.clear();
    newlyWithinReach.reserve(PlayerItems::SawSkins().size());
    // A stored 5 has bits 0 and 2 set, so the skins with ids 0 and 2 get their badges back, in
    // catalogue order rather than the order they were marked.
    for (const SawSkinItem& skin : PlayerItems::SawSkins())
        if (HasBit(skin.id) && (news >> skin.id & 1u) != 0 && !IsNewlyWithinReach(skin)) newlyWithinReach.push_back(skin.id);
}

void PlayerAccount::Save() {
    platform::PreferenceStore& store = Store();
    store.SetInt(kTesterRibbonShown, testerRibbonShown ? 1 : 0);
    store.SetInt(kSoundMuted, soundMuted ? 1 : 0);
    store.SetInt(kVibrationOff, vibrationOff ? 1 : 0);
    store.SetInt(kBestScore, bestScore);
    // Goes through SelectedSkin() rather than the raw pointer, so with no valid choice the first
    // skin's id is written.
    store.SetInt(kSelectedSkin, SelectedSkin().id);
    store.SetInt(kGamesPlayed, gamesPlayed);
    store.SetInt(kConsecutiveNearMisses, consecutiveNearMisses);
    // Locked entries are written too, so that a 0 replaces the 1 of an item locked since the last
    // save.
    for (const SawSkinItem& skin : PlayerItems::SawSkins())
        store.SetInt(ItemKey(kSawSkins, skin.id), ItemIsUnlocked(skin) ? 1 : 0);
    for (const Player::PlayerItem& item : PlayerItems::Misc())
        store.SetInt(ItemKey(kMisc, item.id), ItemIsUnlocked(item) ? 1 : 0);
    StoreNewlyWithinReach();
}

void PlayerAccount::StoreNewlyWithinReach() const {
    // Ids 1 and 3 give 2 + 8 = 10; an id of 40 adds nothing.
    std::uint32_t news = 0;
    for (const std::int32_t id : newlyWithinReach)
        if (HasBit(id)) news |= 1u << id;
    Store().SetInt(kNewSkinsWithinReach, static_cast<std::int32_t>(news));
}

void PlayerAccount::MarkNewlyWithinReach(const SawSkinItem& skin) {
    // Keeps each id in the list once, which ClearNewlyWithinReach relies on: it erases a single
    // match.
    if (IsNewlyWithinReach(skin)) return;
    newlyWithinReach.push_back(skin.id);
    StoreNewlyWithinReach();
}

void PlayerAccount::ClearNewlyWithinReach(const SawSkinItem& skin) {
    const auto it = std::find(newlyWithinReach.begin(), newlyWithinReach.end(), skin.id);
    if (it == newlyWithinReach.end()) return;
    newlyWithinReach.erase(it);
    StoreNewlyWithinReach();
}

bool PlayerAccount::IsNewlyWithinReach(const SawSkinItem& skin) const {
    return std::find(newlyWithinReach.begin(), newlyWithinReach.end(), skin.id) != newlyWithinReach.end();
}

void PlayerAccount::UnlockItem(const Player::PlayerItem& playerItem) {
    unlockedItems.insert(playerItem.id);
    // Saves the whole account, so other unsaved changes, such as a new best score, are written
    // along with the unlock.
    Save();
    Announce(Announcements().unlocks, playerItem, true);
}

void PlayerAccount::LockItem(const Player::PlayerItem& playerItem) {
    // An item that is always unlocked stays locked only until the next Load, which adds it again.
    unlockedItems.erase(playerItem.id);
    Save();
    Announce(Announcements().unlocks, playerItem, false);
}

// Skins and misc items share this one set, so an id used in both lists would unlock both entries
// at once.
bool PlayerAccount::ItemIsUnlocked(const Player::PlayerItem& playerItem) const { return unlockedItems.contains(playerItem.id); }

} // namespace PlenkLibrary
