/*
 * Gathers the clouds once at start, hands them to the carousel and keeps its own list for setting
 * their vertical speed.
 */
#include "interface/GUIBackground.h"

#include "interface/GUICloud.h"
#include "library/Movement/AutoMoveAndRotate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUIBackground::DescribeType(platform::TypeBuilder<GUIBackground>& t) {
    t.Base<Carousel>()
        .PrivateField("clouds", &GUIBackground::clouds)
        .Method("SetCloudVerticalMovement", &GUIBackground::SetCloudVerticalMovement);
}

void GUIBackground::OnStart() {
    // Set before the clouds are added, so the carousel already has its axis when it receives them.
    axis = CarouselAxis::DualRandom;
    const auto& children = transform().children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        platform::SceneObject& child = children[i]->gameObject();
        if (!child.IsAlive()) continue;
        GUICloud* cloud = child.GetComponent<GUICloud>();
        // Children without a cloud component are left out of both lists.
        if (cloud == nullptr || !cloud->IsAlive()) continue;
        Add(*cloud);
        clouds.emplace_back(cloud);
    }
}

// Does nothing before OnStart has filled the list. Only y is written, so the side drift stays: a
// parallax of 0.2 and a value of -3 give -0.6.
void GUIBackground::SetCloudVerticalMovement(float value) {
    for (const platform::Ref<GUICloud>& cloud : clouds) {
        if (!cloud.alive()) continue; // a cloud destroyed since no longer moves
        const auto& mover = cloud->Mover();
        PlenkLibrary::Movement::RequireSetting(mover->moveUnitsPerSecond, "GUICloud", "Mover.moveUnitsPerSecond")
            .value.y = cloud->parallax * value;
    }
}

} // namespace Assets::Scripts::User::Interface::Graphics
