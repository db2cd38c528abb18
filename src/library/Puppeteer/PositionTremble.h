#pragma once
// A tremble of the local position: every physics step of a play moves the object by a random
// amount between -Value and +Value on each axis. The steps add up, so the object wanders and is not
// pulled back to where it began (Stop without KeepChanges takes the whole wander back).
#include "library/Puppeteer/Puppet.h"

namespace PlenkLibrary::Puppeteer {

class PositionTremble : public Puppet {
    ZINTOR_REFLECT(PositionTremble)
public:
    PositionTremble() = default;

    // A random point inside the unit ball, whatever the step: the multiplier of the tremble.
    static Vector3d ChaoticMovement(int step, int totalSteps);

protected:
    // One Position segment over the play's steps, multiplier ChaoticMovement.
    void GetSegments(std::deque<std::shared_ptr<Segment>>& plan) override;
};

} // namespace PlenkLibrary::Puppeteer
