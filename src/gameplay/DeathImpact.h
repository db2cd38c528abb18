#pragma once
// On the remains of a dead saw: as they appear, the crash of the saw breaking (the Death sampler,
// over the steel impact the saw itself plays) and the screen's shake and flash (GUIImpact). A scene
// without a death sound or an impact effect just goes without.
#include "platform/core/Behaviour.h"

class DeathImpact : public platform::Behaviour {
    ZINTOR_REFLECT(DeathImpact)
public:
    void OnStart() override;
};
