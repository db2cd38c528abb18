/*
 * Supplies the unscaled frame time as this timer's clock reading.
 */
#include "library/TimerUnscaled.h"

#include "platform/core/Time.h"

namespace PlenkLibrary {

float TimerUnscaled::CurrentTime() const { return platform::Time::unscaledTime(); }

} // namespace PlenkLibrary
