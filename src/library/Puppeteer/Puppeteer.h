#pragma once
// Starts a puppet of a given kind on one scene object and hands back a routine that finishes when
// the puppet has finished. Each routine, when its host starts it: finds the puppet on the object
// (adding one when there is none), clears its Looping, starts it, then waits (tested once per frame)
// while the puppet is enabled on an active object. Routines are created not begun; start them on
// any host (Behaviour::StartRoutine). A routine cannot be restarted.
#include <glm/vec3.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/routine/Routine.h"

namespace PlenkLibrary::Puppeteer {

class Puppeteer {
public:
    // Remembers the component's scene object. A destroyed object is a caller error
    // (platform::MissingObjectError when a routine starts).
    explicit Puppeteer(platform::Behaviour& behaviour);

    // ScaleIncrement.Begin(endingScale, timespan).
    platform::Routine ScaleIncrement(const glm::vec3& endingScale, float timespan) const;
    // PositionTremble with KeepChanges = keepChanges, then Begin(intensity, duration).
    platform::Routine PositionTremble(const glm::vec3& intensity, float duration, bool keepChanges) const;
    // ScaleGlow.Begin(multiplier, timespan), the scale-multiplier form.
    platform::Routine ScaleGlow(float multiplier, float timespan) const;
    // ScalePop.Begin(multiplierStart).
    platform::Routine ScalePop(float multiplierStart) const;

    platform::SceneObject& GameObject() const { return *gameObject; }

private:
    platform::Ref<platform::SceneObject> gameObject;
};

} // namespace PlenkLibrary::Puppeteer
