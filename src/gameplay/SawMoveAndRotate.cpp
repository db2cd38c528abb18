/*
 * Moves the saw sideways by a step that depends on its position, then sets its height from the
 * track, so height errors never add up. OnCreate and OnUpdate both go through MotionStep, while
 * CurrentMovePerSecond and PredictStep evaluate the same Track formulas without moving anything.
 * The height divides by xHalf, so OnCreate must measure it first.
 */
#include "gameplay/SawMoveAndRotate.h"

#include <cmath>

#include "gameplay/ScreenExt.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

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
    // Read back after the move, so that the height belongs to the new x.
    const float x = tr.position().x;
    tr.SetPosition(glm::vec3(x, GetYPosition(x), 0.f));
    // Decays per step, not per second: a charge of 1 gives speed factors of 2, 1.75, then 1.5625.
    boostCharge = boostCharge * 0.75f;
}

float SawMoveAndRotate::GetXSpeed() const { return XSpeedAt(transform().position().x, movePerSecond.x, deltaTime, boostCharge); }

float SawMoveAndRotate::XSpeedAt(float x, float moveX, float dt, float boost) const {
    // Halfway to the edge the speed is 0.125 * 10 + 1 = 2.25 times moveX.
    return CurrentTrack().XSpeedAt(x, moveX, dt, boost);
}

float SawMoveAndRotate::GetYPosition(float x) const { return CurrentTrack().YAt(x); }

SawMoveAndRotate::Track SawMoveAndRotate::CurrentTrack() const {
    return {ScreenExt::GetBounds().x, xHalf, curveMultiplier, yAddition};
}

// Looks one step ahead with the stored deltaTime and the already decayed boost; Saw::Swing takes a
// positive y as climbing and ignores the tap.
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
