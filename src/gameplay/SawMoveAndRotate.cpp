#include "gameplay/SawMoveAndRotate.h"

#include <cmath>

#include "game/ScreenExt.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = 1.57079632679489661923f;
} // namespace

void SawMoveAndRotate::DescribeType(platform::TypeBuilder<SawMoveAndRotate>& t) {
    t.Base<platform::Behaviour>()
        .Field("movePerSecond", &SawMoveAndRotate::movePerSecond)
        .Field("yAddition", &SawMoveAndRotate::yAddition)
        .Field("curveMultiplier", &SawMoveAndRotate::curveMultiplier)
        .PrivateField("deltaTime", &SawMoveAndRotate::deltaTime)
        .PrivateField("xHalf", &SawMoveAndRotate::xHalf)
        .Property("BoostCharge", &SawMoveAndRotate::BoostCharge, &SawMoveAndRotate::SetBoostCharge)
        .Property("CurrentMovePerSecond", &SawMoveAndRotate::CurrentMovePerSecond);
}

SawMoveAndRotate::SawMoveAndRotate() : curveMultiplier(0.5f) {}

void SawMoveAndRotate::OnCreate() {
    // Measured once: a change of screen size is not followed.
    const float bx = ScreenExt::GetBounds().x;
    xHalf = std::fabs(bx * -2.f) * 0.5f;
    // A freshly cloned saw stands on its track, also while this component is still disabled.
    MotionStep();
}

void SawMoveAndRotate::OnUpdate() { MotionStep(); }

void SawMoveAndRotate::MotionStep() {
    deltaTime = platform::Time::deltaTime();
    platform::Transform& tr = transform();
    tr.Translate(glm::vec3(GetXSpeed(), 0.f, 0.f), platform::Space::World);
    const float x = tr.position().x;
    tr.SetPosition(glm::vec3(x, GetYPosition(x), 0.f));
    boostCharge = boostCharge * 0.75f;
}

float SawMoveAndRotate::GetXSpeed() const {
    return XSpeedAt(transform().position().x, movePerSecond.x, deltaTime, boostCharge);
}

float SawMoveAndRotate::XSpeedAt(float x, float moveX, float dt, float boost) const {
    return CurrentTrack().XSpeedAt(x, moveX, dt, boost);
}

float SawMoveAndRotate::GetYPosition(float x) const { return CurrentTrack().YAt(x); }

SawMoveAndRotate::Track SawMoveAndRotate::CurrentTrack() const {
    return {ScreenExt::GetBounds().x, xHalf, curveMultiplier, yAddition};
}

float SawMoveAndRotate::Track::XSpeedAt(float x, float moveX, float dt, float boost) const {
    // 1 in the middle of the screen, 0 at the edges, negative beyond them.
    const float t = (bx - std::fabs(x)) / bx;
    // The cube, exactly rounded: t * t is exact in double, so one rounding remains (for the speeds
    // the saw moves at this gives the very floats std::pow(t, 3.0) gives, at a fraction of its cost).
    const double d = static_cast<double>(t);
    const double p = d * d * d;
    const float mx = moveX;
    const float mx10 = mx * 10.f;
    const float v = static_cast<float>(p * static_cast<double>(mx10) + static_cast<double>(mx));
    return (boost + 1.f) * (dt * v);
}

float SawMoveAndRotate::Track::YAt(float x) const {
    return std::sin((x / xHalf) * kPi + kHalfPi) * curveMultiplier + yAddition;
}

glm::vec2 SawMoveAndRotate::CurrentMovePerSecond() const {
    const float x = transform().position().x;
    const float dx = GetXSpeed();
    const float dy = GetYPosition(x + dx) - GetYPosition(x);
    return {dx, dy};
}

glm::vec2 SawMoveAndRotate::PredictStep(float x, float moveX, float dt, float boost) const {
    const float next = x + XSpeedAt(x, moveX, dt, boost);
    return {next, GetYPosition(next)};
}
