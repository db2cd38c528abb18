/*
 * Fits the carousel's bounds to the visible area and drives the clouds' vertical speed. OnStart
 * gathers the clouds, OnUpdate adjusts the bounds and then lets the base class move things on, and
 * SetCloudVerticalMovement writes to each gathered cloud's mover.
 */
#include "interface/GUIBackground.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "interface/GUICloud.h"
#include "library/Movement/AutoMoveAndRotate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/window/Screen.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUIBackground::DescribeType(platform::TypeBuilder<GUIBackground>& t) {
    t.Base<Carousel>()
        .PrivateField("clouds", &GUIBackground::clouds)
        .Method("SetCloudVerticalMovement", &GUIBackground::SetCloudVerticalMovement);
}

void GUIBackground::OnStart() {
    axis = CarouselAxis::DualRandom;
    const auto& children = transform().children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        platform::SceneObject& child = children[i]->gameObject();
        if (!child.IsAlive()) continue;
        GUICloud* cloud = child.GetComponent<GUICloud>();
        if (cloud == nullptr || !cloud->IsAlive()) continue;
        // Each cloud goes into two lists: the carousel's own, and clouds, through which the
        // vertical speed is set. Clouds parented here later join neither.
        Add(*cloud);
        clouds.emplace_back(cloud);
    }
}

void GUIBackground::OnUpdate() {
    // The rectangle around the origin that holds all that shows (the screen itself without a
    // window of another shape).
    const platform::Screen::Area v = platform::Screen::Visible();
    const platform::Camera& camera = platform::Camera::Main();
    const glm::vec3 lo = camera.ScreenToWorldPoint(glm::vec3(v.min, 0.f));
    const glm::vec3 hi = camera.ScreenToWorldPoint(glm::vec3(v.max, 0.f));
    // The bounds are half extents around the origin, so the farther edge decides: edges at -7 and
    // 5 give 7.
    const glm::vec2 shown(std::max(std::fabs(lo.x), std::fabs(hi.x)), std::max(std::fabs(lo.y), std::fabs(hi.y)));
    // Taken once, before the first SetScreenBounds below. Read later, it would return the widened
    // bounds, and they could never shrink back.
    if (!screenKnown) {
        screen = ScreenBounds();
        screenKnown = true;
    }
    const glm::vec2 wanted = glm::max(shown, screen);
    const glm::vec2 now = ScreenBounds();
    // Set only on a real change, and before the base update so that it already works with the new
    // bounds.
    if (std::fabs(wanted.x - now.x) > 1e-4f || std::fabs(wanted.y - now.y) > 1e-4f) SetScreenBounds(wanted);
    Carousel::OnUpdate();
}

void GUIBackground::SetCloudVerticalMovement(float value) {
    for (const platform::Ref<GUICloud>& cloud : clouds) {
        if (!cloud.alive()) continue; // a cloud destroyed since no longer moves
        const auto& mover = cloud->Mover();
        // A parallax of 0.2 and a value of -3 give a y speed of -0.6.
        PlenkLibrary::Movement::RequireSetting(mover->moveUnitsPerSecond, "GUICloud", "Mover.moveUnitsPerSecond").value.y =
            cloud->parallax * value;
    }
}

} // namespace Assets::Scripts::User::Interface::Graphics
