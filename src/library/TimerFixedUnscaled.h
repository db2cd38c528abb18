#pragma once
// A CustomTimer on unscaled physics time: the unscaled time of the current (or latest) physics step.
#include "library/CustomTimer.h"

namespace PlenkLibrary {

class TimerFixedUnscaled : public CustomTimer {
public:
    TimerFixedUnscaled() = default;

protected:
    float CurrentTime() const override;
};

} // namespace PlenkLibrary
