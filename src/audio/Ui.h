#pragma once
// The interface's sounds, set in the scene.
#include "library/Audio/AudioSampler.h"
#include "platform/reflect/Reflect.h"

class Ui {
    ZINTOR_REFLECT_PLAIN(Ui)
public:
    // A button press, and each browsing step of the skin selector.
    PlenkLibrary::Audio::AudioSampler Click;
    // A skin is unlocked.
    PlenkLibrary::Audio::AudioSampler Purchase;
    // The end panel of a run that set a new best score.
    PlenkLibrary::Audio::AudioSampler NewBest;
    // A tap that does nothing (the saw climbing back towards the middle ignores it): short and
    // soft, so the player can tell it from a missed tap. Optional: without clips it stays silent.
    PlenkLibrary::Audio::AudioSampler IgnoredTap;
};
