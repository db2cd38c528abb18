/*
 * Chains the registration functions of the engine, the library's components and the game's
 * modules, engine first, so that main can hand the engine one function as its registerTypes hook.
 */
#include "app/ZintorTypes.h"

#include "audio/AudioManagerTypes.h"
#include "effects/EffectsTypes.h"
#include "game/GameTypes.h"
#include "gameplay/GameplayTypes.h"
#include "interface/InterfaceTypes.h"
#include "library/Audio/AudioTypes.h"
#include "library/Movement/MovementTypes.h"
#include "library/Puppeteer/PuppeteerTypes.h"
#include "platform/app/EngineTypes.h"
#include "player/PlayerTypes.h"

void RegisterZintorTypes() {
    platform::RegisterEngineTypes();
    // The library's scene-placed components.
    PlenkLibrary::Movement::RegisterMovementTypes();
    PlenkLibrary::Puppeteer::RegisterPuppeteerTypes();
    PlenkLibrary::Audio::RegisterAudioTypes();
    // The game, by subsystem.
    RegisterGameTypes();
    RegisterGameplayTypes();
    RegisterPlayerTypes();
    RegisterInterfaceTypes();
    RegisterEffectsTypes();
    RegisterGameAudioTypes();
}
