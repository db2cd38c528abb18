#pragma once
// Carries the saw along its track: a cosine wave across the screen, one full wave per screen
// width, highest in the middle. The horizontal speed is eleven times the base speed in the middle
// and falls off with the cube of the distance to the edge, down to the base speed at the edges.
#include <cmath>

#include <glm/vec2.hpp>

#include "platform/core/Behaviour.h"

class SawMoveAndRotate final : public platform::Behaviour {
    ZINTOR_REFLECT(SawMoveAndRotate)
public:
    static constexpr float kPi = 3.14159265358979323846f;
    static constexpr float kHalfPi = 1.57079632679489661923f;

    SawMoveAndRotate();

    // x: base horizontal speed and direction (its sign alone sets the direction). y is not used by
    // the motion; the saw hands the whole vector to a block it cuts as the direction of the hit.
    glm::vec2 movePerSecond{0.f, 0.f};
    // Height of the track's middle line.
    float yAddition = 0.f;
    // Amplitude of the track around its middle line.
    float curveMultiplier = 0.f;

    // The horizontal displacement of one motion step at the saw's current position.
    float GetXSpeed() const;
    // The displacement of one motion step (not a rate): (GetXSpeed(), the height change it causes).
    glm::vec2 CurrentMovePerSecond() const;
    // Where one motion step of `dt` seconds would take a saw standing at world x `x` with base
    // speed `moveX` and boost `boost`, computed exactly as the motion step does: (new x, the track
    // height there). Moves nothing; for looking ahead.
    glm::vec2 PredictStep(float x, float moveX, float dt, float boost = 0.f) const;

    // The track as it stands now (the screen's half-width and the curve), for looking far ahead:
    // its PredictStep gives exactly what PredictStep above gives while the screen and the curve stay.
    struct Track {
        float bx = 1.f; // the screen's right edge, world x
        float xHalf = 1.f;
        float curveMultiplier = 0.f;
        float yAddition = 0.f;
        // Inline: the look-ahead calls these a great many times a frame.
        float XSpeedAt(float x, float moveX, float dt, float boost) const {
            // 1 in the middle of the screen, 0 at the edges, negative beyond them.
            const float t = (bx - std::fabs(x)) / bx;
            // The cube, exactly rounded: t * t is exact in double, so one rounding remains (for the
            // speeds the saw moves at this gives the very floats std::pow(t, 3.0) gives, at a
            // fraction of its cost).
            const double d = static_cast<double>(t);
            const double p = d * d * d;
            const float mx10 = moveX * 10.f;
            const float v = static_cast<float>(p * static_cast<double>(mx10) + static_cast<double>(moveX));
            return (boost + 1.f) * (dt * v);
        }
        float YAt(float x) const { return std::sin((x / xHalf) * kPi + kHalfPi) * curveMultiplier + yAddition; }
        glm::vec2 PredictStep(float x, float moveX, float dt, float boost = 0.f) const {
            const float next = x + XSpeedAt(x, moveX, dt, boost);
            return {next, YAt(next)};
        }
    };
    Track CurrentTrack() const;

    // Extra speed factor: the speed is multiplied by 1 + BoostCharge, which decays to three
    // quarters every motion step.
    float BoostCharge() const { return boostCharge; }
    void SetBoostCharge(float charge) { boostCharge = charge; }

    void OnCreate() override;
    void OnUpdate() override;

private:
    void MotionStep();
    float GetYPosition(float x) const;
    float XSpeedAt(float x, float moveX, float dt, float boost) const;

    float deltaTime = 0.f;
    float xHalf = 0.f;
    float boostCharge = 0.f;
};
