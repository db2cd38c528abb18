#pragma once
// The audio facility's types and assets.
//
// RegisterAudioTypes() describes AudioSource, AudioClip, AudioMixer and MixerGroup to the type
// registry, and registers three asset kinds with the asset database (once; calling it again keeps
// what is loaded):
//   "clip"        an AudioClip: a file under assets/audio, named with or without its extension
//                 ("cut_1" -> audio/cut_1.wav, .ogg, .flac or .mp3; "ui/click.wav"); handed out as
//                 `const AudioClip*`;
//   "mixer"       an AudioMixer: a YAML file under assets/, named without ".yaml" ("mixer" ->
//                 assets/mixer.yaml); handed out as `AudioMixer*` (its parameters are set at run time);
//   "mixergroup"  a MixerGroup of a mixer, named "Effects" or "Master/Effects" (in the mixer
//                 "mixer"), or "othermixer:Effects"; handed out as `const MixerGroup*`. A group
//                 lives as long as its mixer's entry in the asset database.
namespace platform {

void RegisterAudioTypes();

} // namespace platform
