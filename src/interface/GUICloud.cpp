/*
 * Gives each cloud a random depth factor and derives its side drift from it, so clouds with a
 * larger factor move faster both ways. The vertical part is written from outside through Mover,
 * while this code sets only x.
 */
#include "interface/GUICloud.h"

#include <algorithm>

#include "library/Extensions/RandomExt.h"
#include "library/Movement/AutoMoveAndRotate.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"

namespace Assets::Scripts::User::Interface::Graphics {

using PlenkLibrary::Movement::AutoMoveAndRotate;

void GUICloud::DescribeType(platform::TypeBuilder<GUICloud>& t) {
    t.Base<GraphicalUserInterface>()
        .PrivateField("LayoutRect", &GUICloud::LayoutRect)
        .PrivateField("Picture", &GUICloud::Picture)
        .Field("parallax", &GUICloud::parallax)
        .Property("Mover", &GUICloud::Mover)
        .Method("RandomizeSideMovement", &GUICloud::RandomizeSideMovement)
        .Method("GetMaximumRadius", &GUICloud::GetMaximumRadius);
}

void GUICloud::OnCreate() {
    LayoutRect = GetComponent<platform::UIRect>();
    mover = GetComponent<AutoMoveAndRotate>();
    Picture = GetComponent<platform::UIImage>();
    // Drawn in OnCreate because OnStart already computes the drift from it.
    parallax = platform::Random::Range(0.05f, 0.5f);
}

void GUICloud::OnStart() { RandomizeSideMovement(); }

void GUICloud::RandomizeSideMovement() {
    const float sign = static_cast<float>(PlenkLibrary::Extensions::RandomExt::Sign());
    // The constant keeps even the smallest parallax drifting: 0.05 gives 0.03 and 0.5 gives 0.075,
    // to the left or right.
    PlenkLibrary::Movement::RequireSetting(mover->moveUnitsPerSecond, "GUICloud", "Mover.moveUnitsPerSecond").value.x =
        (parallax / 10.f + 0.025f) * sign;
}

// World scale is applied per axis before comparing, so a 200 by 100 rectangle at scale 0.01 yields
// 1.
float GUICloud::GetMaximumRadius() const {
    const glm::vec2 size = LayoutRect->rect().size;
    const glm::vec3 scale = Behaviour::transform().lossyScale();
    return std::max(size.x * scale.x, size.y * scale.y) / 2.f;
}

} // namespace Assets::Scripts::User::Interface::Graphics
