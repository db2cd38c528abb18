#pragma once
// Moves and turns its scene object every frame, ramping its rates up from zero to the full rates
// (Increase) or down from them (Decrease) over secondsToMax seconds.
#include <glm/vec3.hpp>

#include "library/Movement/IncrementalType.h"
#include "library/Movement/Vector3andSpace.h"
#include "platform/core/Behaviour.h"

namespace PlenkLibrary::Movement {

class IncrementalMoveAndRotate : public platform::Behaviour {
    ZINTOR_REFLECT(IncrementalMoveAndRotate)
public:
    // The time the ramp takes; anything below one second counts as one second.
    float secondsToMax = 0.f;
    Extensions::IncrementalType type = Extensions::IncrementalType::Increase;
    // The full rates.
    SharedVector3andSpace moveUnitsPerSecond = MakeSetting();
    SharedVector3andSpace rotateDegreesPerSecond = MakeSetting();
    bool ignoreTimescale = false;

    // Starts the ramp again: full rates for Decrease, zero for Increase.
    void Reset();

    // The rates in use now.
    const glm::vec3& MoveCurrent() const { return moveCurrent; }
    const glm::vec3& RotateCurrent() const { return rotateCurrent; }

    void OnStart() override;
    void OnUpdate() override;

private:
    float m_LastRealTime = 0.f;
    glm::vec3 moveAdditive{0.f};
    glm::vec3 rotateAdditive{0.f};
    glm::vec3 moveCurrent{0.f};
    glm::vec3 rotateCurrent{0.f};
};

} // namespace PlenkLibrary::Movement
