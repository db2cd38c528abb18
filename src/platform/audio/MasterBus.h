#pragma once
// The last stage of every mix: headroom, then a soft limiter, so that no pile-up of sounds can
// reach full scale. Below the knee the signal passes untouched; above it the level bends smoothly
// towards the ceiling and never reaches it.
//
// The OpenAL back ends apply the headroom as the listener's gain. The loopback device renders
// floats that OpenAL never limits, so its samples go through Limit; a playback device uses OpenAL
// Soft's own output limiter instead (ALC_OUTPUT_LIMITER_SOFT).
#include <span>

namespace platform {

class MasterBus {
public:
    static constexpr float kHeadroomDb = -3.f;
    static constexpr float kKnee = 0.75f; // linear: untouched at or below
    static constexpr float kCeiling = 0.98f; // linear: approached, never reached (-0.18 dBFS)

    // The headroom as a linear gain.
    static float HeadroomGain();
    // One sample through the limiter.
    static float Limit(float sample);
    // Every sample of an interleaved buffer, in place.
    static void Limit(std::span<float> samples);
};

} // namespace platform
