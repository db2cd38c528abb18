#pragma once
// The root of a dead saw's remains: removes itself once every piece is gone.
#include "platform/core/Behaviour.h"

class SawDeath : public platform::Behaviour {
    ZINTOR_REFLECT(SawDeath)
public:
    void OnPhysicsStep() override;
};
