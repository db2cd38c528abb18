/*
 * Describes the item to reflection as a serializable type with id and name.
 */
#include "player/PlayerItem.h"

namespace PlenkLibrary::Player {

void PlayerItem::DescribeType(platform::TypeBuilder<PlayerItem>& t) {
    t.Flags(platform::TypeFlag::Serializable).Field("id", &PlayerItem::id).Field("name", &PlayerItem::name);
}

} // namespace PlenkLibrary::Player
