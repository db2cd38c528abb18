#pragma once
// The game's screen: its size in pixels (the window's logical size, or the headless/offscreen
// size, 720x1280 unless --size says otherwise) and where it sits inside the real window.
//
// The screen is the region the game is laid out for; a window of another shape shows more than
// that around it (a tall phone shows more sky above and below). Visible() is all that is shown, in
// screen pixels: it holds the screen and is the screen itself without a window.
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

    // What the window shows, in screen pixels (bottom-left origin): min <= (0, 0) and max >=
    // (Width, Height). Set by the renderer as it lays the frame out; SetSize resets it.
    struct Area {
        glm::vec2 min, max;
        bool operator==(const Area&) const = default;
    };
    static Area Visible();
    static void SetVisible(Area area);
};

} // namespace platform
