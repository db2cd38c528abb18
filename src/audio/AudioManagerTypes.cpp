/*
 * Registers the two sampler sets first, then the manager whose fields hold them.
 */
#include "audio/AudioManagerTypes.h"

#include "audio/AudioManager.h"
#include "audio/Gameplay.h"
#include "audio/Ui.h"

void RegisterGameAudioTypes() {
    platform::TypeOf<Gameplay>();
    platform::TypeOf<Ui>();
    platform::TypeOf<AudioManager>();
}
