#pragma once
// The cloud background: a carousel of the clouds among its direct children (found before its first
// update), which also sets the vertical speed of all of them at once. The clouds drift over all
// that the window shows (Screen::Visible: on a tall phone the sky above and below the screen too)
// and come back on the other side once out of it.
#include <vector>

#include <glm/vec2.hpp>

#include "gameplay/Carousel.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GUICloud;

class GUIBackground : public Carousel {
    ZINTOR_REFLECT(GUIBackground)
public:
    // Each cloud's vertical speed = its parallax x value; side drift untouched.
    void SetCloudVerticalMovement(float value);

    void OnStart() override;
    void OnUpdate() override;

private:
    std::vector<platform::Ref<GUICloud>> clouds;
    glm::vec2 screen{0.f}; // the screen's bounds, as the carousel had them at first
    bool screenKnown = false;
};

} // namespace Assets::Scripts::User::Interface::Graphics
