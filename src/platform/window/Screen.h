#pragma once
// The game's screen: its size in pixels (the window's logical size, or the headless/offscreen
// size, 720x1280 unless --size says otherwise) and where it sits inside the real window.
#include <glm/vec2.hpp>

namespace platform {

class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);

    // The screen's rectangle inside the window, in window pixels (top-left origin): set by the
    // window when it letterboxes. Used to map window coordinates (e.g. SDL finger events, which are
    // normalised to the window) to screen pixels.
    static void SetViewport(float x, float y, float w, float h, float windowW, float windowH);
    // A point in window pixels (top-left origin) -> screen pixels (bottom-left origin).
    static glm::vec2 WindowToScreen(glm::vec2 windowPixels);
    // A point normalised to the window (0..1, top-left origin) -> screen pixels (bottom-left origin).
    static glm::vec2 NormalizedWindowToScreen(glm::vec2 normalized);
};

} // namespace platform
