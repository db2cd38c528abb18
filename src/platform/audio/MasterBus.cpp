#include "platform/audio/MasterBus.h"

#include <cmath>

namespace platform {

float MasterBus::HeadroomGain() { return std::pow(10.f, kHeadroomDb / 20.f); }

float MasterBus::Limit(float sample) {
    const float magnitude = std::fabs(sample);
    if (!(magnitude > kKnee)) return std::isnan(sample) ? 0.f : sample;
    // tanh bends the part above the knee into the room left below the ceiling, with slope 1 at
    // the knee, so the curve has no corner.
    constexpr float room = kCeiling - kKnee;
    const float bent = kKnee + room * std::tanh((magnitude - kKnee) / room);
    // tanh of a large argument rounds to 1 in floats; keep strictly under the ceiling.
    const float limited = bent < kCeiling ? bent : std::nextafter(kCeiling, 0.f);
    return std::copysign(limited, sample);
}

void MasterBus::Limit(std::span<float> samples) {
    for (float& s : samples) s = Limit(s);
}

} // namespace platform
