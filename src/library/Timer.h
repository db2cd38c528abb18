#pragma once
// A CustomTimer on scaled time: the frame's game time, affected by the time scale.
#include "library/CustomTimer.h"

namespace PlenkLibrary {

class Timer : public CustomTimer {
public:
    Timer() = default;

protected:
    float CurrentTime() const override;
};

} // namespace PlenkLibrary
