/*
 * Works on the setting that the mover on the same object holds, not on a copy. OnCreate fetches
 * the mover, Component picks one float inside its move rate, and the other methods write through
 * that pointer. Movers that share the setting change with it.
 */
#include "library/Movement/DiminishingMoveAndRotate.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace PlenkLibrary::Movement {

void DiminishingMoveAndRotate::DescribeType(platform::TypeBuilder<DiminishingMoveAndRotate>& t) {
    t.Base<platform::Behaviour>()
        .Field("axis", &DiminishingMoveAndRotate::axis)
        .Field("maximum", &DiminishingMoveAndRotate::maximum)
        .Field("minimum", &DiminishingMoveAndRotate::minimum)
        .Field("secondsToMax", &DiminishingMoveAndRotate::secondsToMax)
        .PrivateField("amr", &DiminishingMoveAndRotate::amr)
        .Method("Maximize", &DiminishingMoveAndRotate::Maximize)
        .Method("Minimize", &DiminishingMoveAndRotate::Minimize);
}

void DiminishingMoveAndRotate::OnCreate() { amr = GetComponent<AutoMoveAndRotate>(); }

float* DiminishingMoveAndRotate::Component() {
    Vector3andSpace& move = RequireSetting(amr->moveUnitsPerSecond, "DiminishingMoveAndRotate", "moveUnitsPerSecond");
    switch (axis) {
    case Axis3D::X: return &move.value.x;
    case Axis3D::Y: return &move.value.y;
    case Axis3D::Z: return &move.value.z;
    }
    return nullptr;
}

void DiminishingMoveAndRotate::Maximize() {
    if (float* c = Component()) *c = maximum;
}

void DiminishingMoveAndRotate::Minimize() {
    if (float* c = Component()) *c = minimum;
}

void DiminishingMoveAndRotate::OnLateUpdate() {
    if (!amr->enabled()) return;
    float* c = Component();
    if (!c) return;
    // The step has the sign of maximum - minimum, so subtracting it heads for minimum from either
    // side. From 10 to 2 in 4 seconds at 0.5 s a frame it is 1; from -10 to -2 it is -1, and the
    // rate goes from -10 to -9.
    const float step = (maximum - minimum) / secondsToMax * amr->deltaTime;
    if (minimum < maximum) *c = std::max(minimum, *c - step);
    else *c = std::min(minimum, *c - step);
}

} // namespace PlenkLibrary::Movement
