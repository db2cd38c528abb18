#pragma once
// The saw's sounds, set in the scene.
#include "library/Audio/AudioSampler.h"
#include "platform/reflect/Reflect.h"

class Gameplay {
    ZINTOR_REFLECT_PLAIN(Gameplay)
public:
    // The saw dies.
    PlenkLibrary::Audio::AudioSampler SteelImpact;
    // The saw cuts a wooden block.
    PlenkLibrary::Audio::AudioSampler WoodImpact;
    // A near miss is counted.
    PlenkLibrary::Audio::AudioSampler NearMiss;
    // The saw swings.
    PlenkLibrary::Audio::AudioSampler Swing;
    // The crash of the saw breaking apart, laid over the steel impact when it dies.
    PlenkLibrary::Audio::AudioSampler Death;
};
