/*
 * Registers the unlockables type as serializable, with no fields to store.
 */
#include "player/PlayerUnlockables.h"

namespace PlenkLibrary::Player {

void PlayerUnlockables::DescribeType(platform::TypeBuilder<PlayerUnlockables>& t) { t.Flags(platform::TypeFlag::Serializable); }

} // namespace PlenkLibrary::Player
