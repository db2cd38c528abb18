#pragma once
// The trigger below the play field: switches off every stick block that reaches it, which hands
// the block back to the spawner's pool.
#include "platform/core/Behaviour.h"

class SpawnerEntityDeactivator : public platform::Behaviour {
    ZINTOR_REFLECT(SpawnerEntityDeactivator)
public:
    void OnTriggerEnter(platform::Collider2D& other) override;
};
