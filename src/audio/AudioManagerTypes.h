#pragma once
// Makes the audio manager and its sampler sets known to the type registry (scene files).
void RegisterGameAudioTypes();
