/*
 * Sends a pattern to the replacement device if one is set, otherwise to the build's back end, and
 * drops it where that cannot vibrate.
 */
#include "platform/input/Vibration.h"

#include <utility>

namespace platform {
namespace {
Vibration::Device& Replaced() {
    static Vibration::Device device;
    return device;
}
} // namespace

bool Vibration::Available() { return Replaced() ? true : BuildCanVibrate(); }

void Vibration::Play(std::span<const int> pattern) {
    if (pattern.empty()) return;
    if (Replaced()) Replaced()(pattern);
    else if (BuildCanVibrate()) BuildVibrate(pattern);
}

void Vibration::UseDevice(Device device) { Replaced() = std::move(device); }

} // namespace platform
