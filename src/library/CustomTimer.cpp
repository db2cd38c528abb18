/*
 * Keeps a period as its start, length and expiry on the subclass's clock; the queries read that
 * clock afresh on each call.
 */
#include "library/CustomTimer.h"

namespace PlenkLibrary {

void CustomTimer::Start(float seconds) {
    const float now = CurrentTime();
    isRunning = true;
    period = seconds;
    timeStarted = now;
    timeOfExpiry = now + seconds;
}

void CustomTimer::Reset() {
    isRunning = false;
    period = 0.f;
    timeStarted = 0.f;
    timeOfExpiry = 0.f;
}

float CustomTimer::Elapsed() const { return CurrentTime() - timeStarted; }

float CustomTimer::Remaining() const { return timeOfExpiry - CurrentTime(); }

// After Reset start and period are both 0, so a clock reading of 0 or more counts as expired.
bool CustomTimer::IsExpired() const {
    const float elapsed = CurrentTime() - timeStarted;
    return elapsed >= period;
}

} // namespace PlenkLibrary
