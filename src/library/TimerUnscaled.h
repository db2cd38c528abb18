#pragma once
// A CustomTimer on unscaled time: the frame's time, unaffected by the time scale.
#include "library/CustomTimer.h"

namespace PlenkLibrary {

class TimerUnscaled : public CustomTimer {
public:
    TimerUnscaled() = default;

protected:
    float CurrentTime() const override;
};

} // namespace PlenkLibrary
