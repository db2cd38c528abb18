/*
 * Converts the pixel at (Width, Height) through the main camera, so the result follows the current
 * screen size on every call.
 */
#include "gameplay/ScreenExt.h"

#include "platform/render/Camera.h"
#include "platform/window/Screen.h"

glm::vec3 ScreenExt::GetBounds() {
    const platform::Camera& camera = platform::Camera::Main();
    const glm::vec3 corner(static_cast<float>(platform::Screen::Width()), static_cast<float>(platform::Screen::Height()),
                           camera.position().z);
    return camera.ScreenToWorldPoint(corner);
}
