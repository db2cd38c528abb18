#include "player/PlayerController.h"

#include <stdexcept>
#include <string>

#include "platform/core/EngineContext.h"

namespace PlenkLibrary {

namespace {
// The accounts of one engine run; the next engine starts with none.
struct Accounts {
    std::vector<std::unique_ptr<PlayerAccount>> players;
};
} // namespace

std::vector<std::unique_ptr<PlayerAccount>>& PlayerController::Players() {
    return platform::EngineContext::Current().Get<Accounts>().players;
}

PlayerAccount& PlayerController::operator[](int i) const {
    if (i < 0) throw std::out_of_range(std::to_string(i) + " is an invalid Player index. Specified value must be positive.");
    auto& players = Players();
    const auto index = static_cast<std::size_t>(i);
    if (index >= players.size()) {
        // The account is made first (it needs the catalogue), then placed; only the next free
        // number can be placed.
        auto account = std::make_unique<PlayerAccount>();
        if (index > players.size())
            throw std::out_of_range("player " + std::to_string(i) + " cannot be added to a list of " +
                                    std::to_string(players.size()) + " accounts: accounts are made for consecutive numbers from 0");
        players.reserve(index + 1);
        players.push_back(std::move(account));
    }
    return *players[index];
}

} // namespace PlenkLibrary
