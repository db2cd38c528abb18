/*
 * Supplies the unscaled physics-step time as this timer's clock reading.
 */
#include "library/TimerFixedUnscaled.h"

#include "platform/core/Time.h"

namespace PlenkLibrary {

float TimerFixedUnscaled::CurrentTime() const { return platform::Time::physicsUnscaledTime(); }

} // namespace PlenkLibrary
