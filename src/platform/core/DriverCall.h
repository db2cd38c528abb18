#pragma once
// Marks the stretch of a call into a device's driver (the renderer's back end drawing, presenting or
// uploading; the audio device mixing), so that a counter of heap calls (the tests', the
// benchmark's) can report what the driver asks of the heap apart from the game's own calls.
// Frame thread only; costs an increment.
namespace platform {

inline int g_driverCallDepth = 0;

struct DriverCall {
    DriverCall() { ++g_driverCallDepth; }
    ~DriverCall() { --g_driverCallDepth; }
    DriverCall(const DriverCall&) = delete;
    DriverCall& operator=(const DriverCall&) = delete;
};

} // namespace platform
