#pragma once
// Registers the rendering types (components, enums, animation data, assets) with the type
// registry, and the asset kinds "sprite" (by name in assets/sprites/sprites.yaml) and "font" (by
// file under assets/fonts). Safe to call more than once.
namespace platform {
void RegisterRenderTypes();
} // namespace platform
