#pragma once
// The platform's random source: one seedable generator (xoshiro128**) that every engine and game
// draw goes through, so a run with the same seed repeats exactly on any host.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // Uniform float in the closed range [min, max]; the bounds may be given in either order.
    static float Range(float min, float max);
    // Uniform integer in the half-open range [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // Uniform float in [0, 1].
    static float Value();
    // A point uniformly inside the unit ball / unit disc.
    static glm::vec3 InsideUnitSphere();
    static glm::vec2 InsideUnitCircle();
    // A raw 32-bit draw.
    static std::uint32_t NextUInt();
};

} // namespace platform
