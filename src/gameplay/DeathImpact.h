#pragma once
// On the remains of a dead saw: as they appear, the crash of the saw breaking (the Death sampler,
// over the steel impact the saw itself plays), then the announcement of the impact, on which the
// interface shakes and flashes the screen. A scene without a death sound or anyone to show the
// impact just goes without.
#include <vector>

#include "library/Delegate.h"
#include "platform/core/Behaviour.h"

class DeathImpact : public platform::Behaviour {
    ZINTOR_REFLECT(DeathImpact)
public:
    using Handler = PlenkLibrary::Delegate<>;

    // Called in list order as the remains appear (this engine run's list).
    static std::vector<Handler>& ImpactEvents();

    void OnStart() override;
};
