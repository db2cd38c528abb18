#include "platform/window/Screen.h"

namespace platform {
namespace {
int g_width = 720, g_height = 1280;
float g_vx = 0, g_vy = 0, g_vw = 720, g_vh = 1280, g_ww = 720, g_wh = 1280;
} // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }
void Screen::SetSize(int width, int height) {
    g_width = width > 0 ? width : 1;
    g_height = height > 0 ? height : 1;
    g_vx = g_vy = 0;
    g_vw = g_ww = static_cast<float>(g_width);
    g_vh = g_wh = static_cast<float>(g_height);
}

void Screen::SetViewport(float x, float y, float w, float h, float windowW, float windowH) {
    g_vx = x;
    g_vy = y;
    g_vw = w > 0 ? w : 1;
    g_vh = h > 0 ? h : 1;
    g_ww = windowW > 0 ? windowW : 1;
    g_wh = windowH > 0 ? windowH : 1;
}

glm::vec2 Screen::WindowToScreen(glm::vec2 p) {
    const float sx = (p.x - g_vx) / g_vw * static_cast<float>(g_width);
    const float sy = (p.y - g_vy) / g_vh * static_cast<float>(g_height);
    return {sx, static_cast<float>(g_height) - sy};
}

glm::vec2 Screen::NormalizedWindowToScreen(glm::vec2 n) { return WindowToScreen({n.x * g_ww, n.y * g_wh}); }

} // namespace platform
