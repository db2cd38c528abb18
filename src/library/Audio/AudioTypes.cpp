/*
 * Requests the type description of the group, sampler and channel classes, which makes them known
 * to the type registry.
 */
#include "library/Audio/AudioTypes.h"

#include "library/Audio/AudioChannels.h"
#include "library/Audio/AudioGroup.h"
#include "library/Audio/AudioSampler.h"

namespace PlenkLibrary::Audio {

void RegisterAudioTypes() {
    platform::TypeOf<AudioGroup>();
    platform::TypeOf<AudioSampler>();
    platform::TypeOf<AudioChannels>();
}

} // namespace PlenkLibrary::Audio
