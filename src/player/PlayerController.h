#pragma once
// Hands out player accounts by number. The accounts live in one class-wide list for the whole
// process; the game uses player 0 only, as Game::Players()[0].
#include <memory>
#include <vector>

#include "player/PlayerAccount.h"

namespace PlenkLibrary {

class PlayerController {
public:
    // The account of player i, made on first use for i equal to the number of accounts.
    // A negative i: std::out_of_range ("<i> is an invalid Player index. Specified value must be
    // positive."); an i above the number of accounts: std::out_of_range. Neither adds an account.
    PlayerAccount& operator[](int i) const;

    // The accounts, for consecutive player numbers from 0.
    static std::vector<std::unique_ptr<PlayerAccount>>& Players();
};

} // namespace PlenkLibrary
