// The desktop back end of Vibration: a computer has no vibration motor.
#ifndef __EMSCRIPTEN__
#include "platform/input/Vibration.h"

namespace platform {

bool BuildCanVibrate() { return false; }
void BuildVibrate(std::span<const int>) {}

} // namespace platform
#endif
