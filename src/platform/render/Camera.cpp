/*
 * Converts between screen pixels and world units by mapping the visible rectangle around the
 * camera onto the current screen size.
 */
#include "platform/render/Camera.h"

#include "platform/core/EngineContext.h"
#include "platform/window/Screen.h"

namespace platform {

// One per engine run.
Camera& Camera::Main() { return EngineContext::Current().Get<Camera>(); }

float Camera::aspect() const { return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()); }

glm::vec2 Camera::halfExtents() const { return {orthographicSize_ * aspect(), orthographicSize_}; }

// On a 1920x1080 screen with half-height 5 and the camera at (0, 0, -10), pixel (960, 540) at
// distance 10 gives the world origin.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& s) const {
    const glm::vec2 half = halfExtents();
    const float x = position_.x - half.x + s.x / static_cast<float>(Screen::Width()) * 2.f * half.x;
    const float y = position_.y - half.y + s.y / static_cast<float>(Screen::Height()) * 2.f * half.y;
    return {x, y, position_.z + s.z};
}

// The inverse mapping; the returned z is the distance from the camera.
glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& w) const {
    const glm::vec2 half = halfExtents();
    const float x = (w.x - position_.x + half.x) / (2.f * half.x) * static_cast<float>(Screen::Width());
    const float y = (w.y - position_.y + half.y) / (2.f * half.y) * static_cast<float>(Screen::Height());
    return {x, y, w.z - position_.z};
}

} // namespace platform
