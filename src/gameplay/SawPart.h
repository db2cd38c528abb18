#pragma once
// A piece of a dead saw: thrown towards the middle with a random push and spin.
#include "platform/core/Behaviour.h"

class SawPart : public platform::Behaviour {
    ZINTOR_REFLECT(SawPart)
public:
    // Destroys the piece (for scene bindings).
    void Kill();

    void OnStart() override;
};
