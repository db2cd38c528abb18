#pragma once
// Moves and turns its scene object every frame by a constant rate per second.
#include "library/Movement/Vector3andSpace.h"
#include "platform/core/Behaviour.h"

namespace PlenkLibrary::Movement {

class AutoMoveAndRotate : public platform::Behaviour {
    ZINTOR_REFLECT(AutoMoveAndRotate)
public:
    // Translation per second and its space; may be shared with other movers.
    SharedVector3andSpace moveUnitsPerSecond = MakeSetting();
    // Euler rotation in degrees per second and its space.
    SharedVector3andSpace rotateDegreesPerSecond = MakeSetting();
    // Measure time in unscaled real time (keeps moving while the game is paused).
    bool ignoreTimescale = false;
    // The time step of the last update.
    float deltaTime = 0.f;

    void OnStart() override;
    void OnUpdate() override;

private:
    float m_LastRealTime = 0.f;
};

} // namespace PlenkLibrary::Movement
