#pragma once
// A saw skin of the catalogue: its picture, the saw template a run is played with, and the
// requirement that unlocks it (a best score or a near-miss record of at least `cost`).
#include <string>

#include "player/Currency.h"
#include "player/PlayerItem.h"
#include "player/SawSkin.h"

namespace platform {
class ObjectTemplate;
class Sprite;
} // namespace platform

namespace PlenkLibrary {

class SawSkinItem : public Player::PlayerItem {
    ZINTOR_REFLECT_PLAIN(SawSkinItem)
public:
    // The requirement: a best score for Score, a near-miss record for ConsecutiveNearMisses.
    double cost = 0.0;
    Currency currency = Currency::Score;
    // Which skin this is; the game's logic does not read it.
    SawSkin type = SawSkin::Normal;
    // The complete saw cloned when a run begins.
    const platform::ObjectTemplate* templateObject = nullptr;
    // Shown by the skin selector and the end-of-run panel.
    const platform::Sprite* sprite = nullptr;
    // The selector skips the skin while its requirement is not met.
    bool secret = false;

    // The unlock button's text: "<cost> SCORE" for Score (50 SCORE, 12.5 SCORE), "!" for
    // ConsecutiveNearMisses, "" for a skin without a requirement.
    std::string GetPurchaseTip() const;
    // Whether account `player` meets the requirement (always, for a skin without one).
    bool PlayerCanPurchase(int player) const;
    // Unlocks the skin for account `player` when allowed; true when it is unlocked afterwards.
    // Nothing is spent: the best score and the near-miss record are thresholds.
    bool PurchaseForPlayer(int player) const;
};

} // namespace PlenkLibrary
