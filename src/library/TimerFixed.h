#pragma once
// A CustomTimer on physics time: the scaled time at which the current (or latest) physics step began.
#include "library/CustomTimer.h"

namespace PlenkLibrary {

class TimerFixed : public CustomTimer {
public:
    TimerFixed() = default;

protected:
    float CurrentTime() const override;
};

} // namespace PlenkLibrary
