/*
 * Holds the screen's size, its viewport in the window and the visible area, and maps window points
 * to screen points. All of it sits in one state per engine context. SetSize resets the viewport
 * and the visible area, so SetViewport and SetVisible have to follow it.
 */
#include "platform/window/Screen.h"

#include <glm/common.hpp>

#include "platform/core/EngineContext.h"

namespace platform {
namespace {
// The size the game draws at, and where it sits in the window; one per engine run.
struct ScreenState {
    int width = 720, height = 1280;
    float vx = 0, vy = 0, vw = 720, vh = 1280, ww = 720, wh = 1280;
    Screen::Area visible{{0.f, 0.f}, {720.f, 1280.f}};
};
ScreenState& S() { return EngineContext::Current().Get<ScreenState>(); }
} // namespace

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
void Screen::SetSize(int width, int height) {
    S().width = width > 0 ? width : 1;
    S().height = height > 0 ? height : 1;
    S().vx = S().vy = 0;
    S().vw = S().ww = static_cast<float>(S().width);
    S().vh = S().wh = static_cast<float>(S().height);
    S().visible = {{0.f, 0.f}, {static_cast<float>(S().width), static_cast<float>(S().height)}};
}

Screen::Area Screen::Visible() { return S().visible; }

void Screen::SetVisible(Area area) {
    const glm::vec2 size(static_cast<float>(S().width), static_cast<float>(S().height));
    // The area is widened to hold the screen: (-10, 20) to (700, 1400) on 720x1280 becomes (-10,
    // 0) to (720, 1400).
    S().visible = {glm::min(area.min, glm::vec2(0.f)), glm::max(area.max, size)};
}

void Screen::SetViewport(float x, float y, float w, float h, float windowW, float windowH) {
    S().vx = x;
    S().vy = y;
    // Sizes of zero or less become 1, as WindowToScreen divides by them.
    S().vw = w > 0 ? w : 1;
    S().vh = h > 0 ? h : 1;
    S().ww = windowW > 0 ? windowW : 1;
    S().wh = windowH > 0 ? windowH : 1;
}

// With a 360x640 viewport at (100, 0) and a 720x1280 screen, (280, 160) gives (360, 960). Points
// outside the viewport are not clamped.
glm::vec2 Screen::WindowToScreen(glm::vec2 p) {
    const float sx = (p.x - S().vx) / S().vw * static_cast<float>(S().width);
    const float sy = (p.y - S().vy) / S().vh * static_cast<float>(S().height);
    return {sx, static_cast<float>(S().height) - sy};
}

glm::vec2 Screen::NormalizedWindowToScreen(glm::vec2 n) { return WindowToScreen({n.x * S().ww, n.y * S().wh}); }

} // namespace platform
