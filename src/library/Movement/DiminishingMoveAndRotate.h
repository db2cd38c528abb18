#pragma once
// Lowers one axis of the movement rate of the AutoMoveAndRotate on the same scene object towards
// a minimum, at the rate that takes it from the maximum to the minimum in secondsToMax seconds.
#include "library/Movement/AutoMoveAndRotate.h"
#include "library/Movement/Axis3D.h"
#include "platform/core/Behaviour.h"

namespace PlenkLibrary::Movement {

class DiminishingMoveAndRotate : public platform::Behaviour {
    ZINTOR_REFLECT(DiminishingMoveAndRotate)
public:
    Axis3D axis = Axis3D::X;
    float maximum = 0.f;
    float minimum = 0.f;
    float secondsToMax = 0.f;

    // Sets the axis of the mover's rate to maximum / minimum.
    virtual void Maximize();
    virtual void Minimize();

    void OnCreate() override;
    void OnLateUpdate() override;

protected:
    platform::Ref<AutoMoveAndRotate> amr;

private:
    // The chosen component of the mover's rate, or nullptr for an axis outside X, Y, Z.
    float* Component();
};

} // namespace PlenkLibrary::Movement
