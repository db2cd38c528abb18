/*
 * Supplies the scaled frame time as this timer's clock reading.
 */
#include "library/Timer.h"

#include "platform/core/Time.h"

namespace PlenkLibrary {

float Timer::CurrentTime() const { return platform::Time::time(); }

} // namespace PlenkLibrary
