#pragma once
// One thing a player can own, authored in the scene's catalogue. Its id is its key in the account's
// unlocked set and in the saved-progress keys; skins and misc items share that id space.
#include <cstdint>
#include <string>

#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Player {

class PlayerItem {
    ZINTOR_REFLECT_PLAIN(PlayerItem)
public:
    std::int32_t id = 0;
    // Display name; the game's logic does not read it.
    std::string name;
};

} // namespace PlenkLibrary::Player
