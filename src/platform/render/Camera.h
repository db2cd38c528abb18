#pragma once
// The main camera: orthographic, half-height 5 world units, at (0, 0, -10) looking at the origin.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform {

class Camera {
public:
    static Camera& Main();

    float orthographicSize() const { return orthographicSize_; } // half the visible height
    void SetOrthographicSize(float s) { orthographicSize_ = s; }
    glm::vec3 position() const { return position_; }
    void SetPosition(const glm::vec3& p) { position_ = p; }
    float aspect() const; // screen width / height
    // Half the visible width and height in world units.
    glm::vec2 halfExtents() const;

    // Screen pixels (bottom-left origin; z is the distance from the camera) -> world.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

private:
    float orthographicSize_ = 5.f;
    glm::vec3 position_{0.f, 0.f, -10.f};
};

} // namespace platform
