#pragma once
// One call that makes everything of the engine that a scene or template file can name known before
// any file loads: every facility's component, class and enum types and the asset kinds the files
// refer to ("template", "sprite", "font", "clip", "mixer", ...). The game adds its own types on top
// (the program's GameHooks). Calling it again is harmless.
namespace platform {
void RegisterEngineTypes();
} // namespace platform
