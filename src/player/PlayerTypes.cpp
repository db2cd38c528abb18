/*
 * Asks for the description of each player-data type and drops the result, because the request
 * itself is what enters the type in the registry. A new player-data type needs its own line here.
 */
#include "player/PlayerTypes.h"

#include "player/Currency.h"
#include "player/PlayerItem.h"
#include "player/PlayerItems.h"
#include "player/PlayerUnlockable.h"
#include "player/PlayerUnlockables.h"
#include "player/SawSkin.h"
#include "player/SawSkinItem.h"

void RegisterPlayerTypes() {
    platform::TypeOf<PlenkLibrary::Currency>();
    platform::TypeOf<SawSkin>();
    platform::TypeOf<PlenkLibrary::Player::PlayerItem>();
    platform::TypeOf<PlenkLibrary::SawSkinItem>();
    platform::TypeOf<PlenkLibrary::Player::PlayerUnlockable>();
    platform::TypeOf<PlenkLibrary::Player::PlayerUnlockables>();
    platform::TypeOf<PlenkLibrary::Player::PlayerItems>();
}
