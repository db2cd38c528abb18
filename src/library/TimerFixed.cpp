/*
 * Supplies the scaled physics-step time as this timer's clock reading.
 */
#include "library/TimerFixed.h"

#include "platform/core/Time.h"

namespace PlenkLibrary {

float TimerFixed::CurrentTime() const { return platform::Time::physicsTime(); }

} // namespace PlenkLibrary
