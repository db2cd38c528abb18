#pragma once
// The cloud background: a carousel of the clouds among its direct children (found before its first
// update), which also sets the vertical speed of all of them at once.
#include <vector>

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

private:
    std::vector<platform::Ref<GUICloud>> clouds;
};

} // namespace Assets::Scripts::User::Interface::Graphics
