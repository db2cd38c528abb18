#pragma once
// A single saved unlock flag. Every instance shares one key; the game does not use it.
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Player {

class PlayerUnlockable {
    ZINTOR_REFLECT_PLAIN(PlayerUnlockable)
public:
    static constexpr const char* kKey = "PlayerUnlockableunlocked";

    bool unlocked = false;

    // unlocked = the stored integer is non-zero (a missing entry reads as 0).
    void Load();
    // Stores 1 or 0.
    void Set();
};

} // namespace PlenkLibrary::Player
