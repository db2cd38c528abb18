/*
 * Stamps presses and releases with time and world position; the queries measure against the live
 * clock and pointer while held, and against the stored release afterwards.
 */
#include "game/PointerPress.h"

#include <glm/geometric.hpp>

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

glm::vec2 PointerPress::WorldPointerPosition() {
    const glm::vec3 w = platform::Camera::Main().ScreenToWorldPoint(glm::vec3(platform::Input::MousePosition(), 0.f));
    return {w.x, w.y};
}

float PointerPress::TimeHeld() const { return (isDown ? platform::Time::time() : timeUp) - timeDown; }

glm::vec2 PointerPress::Position() const { return WorldPointerPosition(); }

glm::vec2 PointerPress::Path() const { return (isDown ? WorldPointerPosition() : positionUp) - positionDown; }

// Measures the straight line from the press, not the distance travelled: a pointer that wanders
// off and returns to its start counts as a click.
bool PointerPress::IsDrag() const { return static_cast<double>(glm::length(Path())) >= kDragDistance; }

bool PointerPress::IsClick() const { return static_cast<double>(glm::length(Path())) < kDragDistance; }

void PointerPress::Down() {
    isDown = true;
    timeDown = platform::Time::time();
    positionDown = WorldPointerPosition();
}

void PointerPress::Up() {
    isDown = false;
    timeUp = platform::Time::time();
    positionUp = WorldPointerPosition();
}
