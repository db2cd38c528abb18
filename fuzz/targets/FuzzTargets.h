#pragma once
// What each fuzzer does with one input, shared by the libFuzzer programs (fuzz/*_fuzz.cpp, built by
// scripts/fuzz) and by the ordinary test that replays every kept input (tests/fuzz). An input that
// makes one of these raise, crash or hang is a fault in the game.
#include <cstddef>
#include <cstdint>

namespace fuzz_targets {

// The input as a scene file and as a template file, loaded (parsed and checked) with every game
// type registered and the game's own templates, sprites, clips and fonts at hand. A mistake in
// the file must be a SceneLoadError; anything else escapes.
void SceneLoaderInput(const std::uint8_t* data, std::size_t size);

// The input as a saved typed-array entry, raw and as Base64 of its bytes, read back by every array
// and value getter of the preference extensions. A stored text that is not Base64 may throw
// Base64Error (documented); anything else escapes.
void PreferenceDecoderInput(const std::uint8_t* data, std::size_t size);

} // namespace fuzz_targets
