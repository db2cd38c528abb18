#pragma once
// One call that makes everything a scene or template file can name known before any file loads:
// every module's component, class and enum types (its Register...Types() function) and the asset
// kinds the files refer to ("template", "sprite", "clip", "font", ...). The program calls it once
// at start-up; tests that load the project's own files call it too. Calling it again is harmless.
namespace platform {
void RegisterAllTypes();
} // namespace platform
