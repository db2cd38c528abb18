/*
 * Copies one flag to and from the current preference store under a fixed key, so the last instance
 * to call Set decides what a later Load reads in any instance.
 */
#include "player/PlayerUnlockable.h"

#include "platform/store/PreferenceStore.h"

namespace PlenkLibrary::Player {

void PlayerUnlockable::DescribeType(platform::TypeBuilder<PlayerUnlockable>& t) {
    t.Flags(platform::TypeFlag::Serializable)
        .Field("unlocked", &PlayerUnlockable::unlocked)
        .Method("Load", &PlayerUnlockable::Load)
        .Method("Set", &PlayerUnlockable::Set);
}

void PlayerUnlockable::Load() { unlocked = platform::PreferenceStore::Current().GetInt(kKey, 0) != 0; }

void PlayerUnlockable::Set() { platform::PreferenceStore::Current().SetInt(kKey, unlocked ? 1 : 0); }

} // namespace PlenkLibrary::Player
