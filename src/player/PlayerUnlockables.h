#pragma once
// A player's unlockables; carries nothing yet.
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Player {

class PlayerUnlockables {
    ZINTOR_REFLECT_PLAIN(PlayerUnlockables)
public:
    PlayerUnlockables() = default;
    // The player number is not used.
    explicit PlayerUnlockables(int /*player*/) {}
};

} // namespace PlenkLibrary::Player
