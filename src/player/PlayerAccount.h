#pragma once
// One player's progress: the current run's score, the best score, the finished runs, the near-miss
// record, the chosen saw skin, the unlocked catalogue items, two interface settings and a display
// multiplier. Save() writes the persistent part to the preference store and Load() reads it back;
// the keys are the game's saved-progress format:
//
//   TesterRibbonShown, SoundMuted,
//   VibrationOff                           1 or 0 (read as true only when exactly 1)
//   BestScore, GamesPlayed,
//   ConsecutiveNearMisses                  as they are
//   SelectedSkin                           the id of SelectedSkin()
//   SawSkins<id>, Misc<id>                 one per catalogue entry: 1 unlocked, 0 locked
//                                          (unlocked only when exactly 1)
//   NewSkinsWithinReach                    the skins newly within reach that the player has not
//                                          browsed to yet: bit n for the skin of id n (ids 0 to
//                                          30; other ids are kept for the session only)
//
// Missing keys read as 0, so an empty store gives a fresh account. The score of the run and the
// multiplier are not stored. Always unlocked, after construction and after every Load: the first
// skin of the catalogue, every misc item, and every skin without a requirement.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "library/Delegate.h"
#include "player/PlayerUnlockables.h"

namespace PlenkLibrary {

namespace Player {
class PlayerItem;
}
class SawSkinItem;

class PlayerAccount {
public:
    // Called with the new value (the score, the best score, the multiplier).
    using ValueHandler = Delegate<std::int32_t>;
    // Called with the item that was unlocked or locked, and whether it is unlocked now.
    using UnlockHandler = Delegate<const Player::PlayerItem&, bool>;

    // What the accounts announce, in list order; the interface shows it (this engine run's lists,
    // shared by every account). A score or multiplier change that nobody shows is an error.
    static std::vector<ValueHandler>& ScoreEvents();
    static std::vector<ValueHandler>& BestScoreEvents();
    static std::vector<ValueHandler>& MultiplierEvents();
    // Raised after the change has been saved.
    static std::vector<UnlockHandler>& UnlockEvents();

    // Needs the catalogue (Player::PlayerItems) with at least one skin: std::out_of_range on an
    // empty skin list, platform::MissingObjectError when there is no catalogue.
    PlayerAccount();

    bool TesterRibbonShown() const { return testerRibbonShown; }
    void SetTesterRibbonShown(bool shown) { testerRibbonShown = shown; }
    bool SoundMuted() const { return soundMuted; }
    void SetSoundMuted(bool muted) { soundMuted = muted; }
    // Cuts, near misses and deaths buzz where the device can vibrate, unless switched off.
    bool VibrationOn() const { return !vibrationOff; }
    void SetVibrationOn(bool on) { vibrationOff = !on; }

    std::int32_t Score() const { return score; }
    // Stores the score; a score above the best becomes the best and is announced to
    // BestScoreEvents, any other score to ScoreEvents (exactly one of the two). Nobody listening
    // there (no interface root yet) is platform::MissingObjectError.
    void SetScore(std::int32_t value);
    std::int32_t BestScore() const { return bestScore; }
    void SetBestScore(std::int32_t value) { bestScore = value; }
    std::int32_t GamesPlayed() const { return gamesPlayed; }
    void SetGamesPlayed(std::int32_t value) { gamesPlayed = value; }
    std::int32_t Multiplier() const { return multiplier; }
    // Stores the multiplier and announces it to MultiplierEvents (platform::MissingObjectError when
    // nobody listens).
    void SetMultiplier(std::int32_t value);
    std::int32_t ConsecutiveNearMisses() const { return consecutiveNearMisses; }
    void SetConsecutiveNearMisses(std::int32_t value) { consecutiveNearMisses = value; }

    // The chosen skin, or the catalogue's first skin while none is chosen (std::out_of_range on an
    // empty skin list). A chosen skin that is no entry of the current catalogue counts as none.
    const SawSkinItem& SelectedSkin() const;
    // Stores the choice as it is: it need not be unlocked, and nothing is saved.
    void SetSelectedSkin(const SawSkinItem* skin) { selectedSkin = skin; }

    void Load();
    // Writes every key above; does not flush the store.
    void Save();

    // Adds the item's id to the unlocked set, then saves and announces it.
    void UnlockItem(const Player::PlayerItem& playerItem);
    // Removes the item's id (if present), saves and announces it, in every case.
    void LockItem(const Player::PlayerItem& playerItem);
    bool ItemIsUnlocked(const Player::PlayerItem& playerItem) const;

    // Skins a run has brought within reach that the player has not browsed to yet (the selector's
    // badges). Marking and clearing store the key at once; a save without it has none.
    void MarkNewlyWithinReach(const SawSkinItem& skin);
    void ClearNewlyWithinReach(const SawSkinItem& skin);
    bool IsNewlyWithinReach(const SawSkinItem& skin) const;
    bool AnyNewlyWithinReach() const { return !newlyWithinReach.empty(); }

    // Ids of the unlocked catalogue items.
    std::unordered_set<std::int32_t> unlockedItems;
    Player::PlayerUnlockables Unlockables;

private:
    void AddAlwaysUnlocked();
    void StoreNewlyWithinReach() const;

    bool testerRibbonShown = false;
    bool soundMuted = false;
    bool vibrationOff = false;
    std::int32_t score = 0;
    std::int32_t bestScore = 0;
    std::int32_t gamesPlayed = 0;
    std::int32_t multiplier = 1;
    std::int32_t consecutiveNearMisses = 0;
    const SawSkinItem* selectedSkin = nullptr;
    // Ids of the skins newly within reach, in the order marked; room for every skin of the
    // catalogue is made at construction, so that marking one in play allocates nothing.
    std::vector<std::int32_t> newlyWithinReach;
};

} // namespace PlenkLibrary
