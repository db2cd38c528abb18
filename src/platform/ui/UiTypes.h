#pragma once
// Registers the interface types (Canvas, UIRect, UIImage, UIText, UIButton, UIToggle and their
// bases) with the type registry. Safe to call more than once.
namespace platform {
void RegisterUiTypes();
} // namespace platform
