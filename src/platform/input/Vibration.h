#pragma once
// The device's vibration motor, where it has one (a phone's browser); the desktop has none.
//
// A pattern is a list of milliseconds, buzzing and resting in turn, starting with a buzz
// ({30} is one short buzz, {40, 60, 40} two). Play() on a device without vibration does nothing.
// Back ends: the browser's navigator.vibrate (WebVibration.cpp) and none (DesktopVibration.cpp);
// tests put a recording device in their place.
#include <functional>
#include <span>

namespace platform {

class Vibration {
public:
    using Device = std::function<void(std::span<const int> pattern)>;

    // Whether this device can vibrate at all.
    static bool Available();
    static void Play(std::span<const int> pattern);
    static void Play(std::initializer_list<int> pattern) { Play(std::span<const int>(pattern.begin(), pattern.size())); }

    // For tests: a device in place of the build's own (an empty one gives the build's back).
    static void UseDevice(Device device);
};

// What the build's back end offers (one definition per build).
bool BuildCanVibrate();
void BuildVibrate(std::span<const int> pattern);

} // namespace platform
