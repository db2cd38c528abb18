#pragma once
// Makes the library's audio classes known to the type registry (scene files).
namespace PlenkLibrary::Audio {
void RegisterAudioTypes();
} // namespace PlenkLibrary::Audio
