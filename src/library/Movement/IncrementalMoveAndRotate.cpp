/*
 * Each frame OnUpdate works out a time step, adds a share of the full rates to the current rates,
 * limits them, and then moves and turns the object by current rate times time step. The full rates
 * are read afresh from the shared settings, so a change to a setting counts from the next update.
 * The current rates carry over between frames; OnStart zeroes them for both types, and Reset is
 * what loads the full rates for Decrease.
 */
#include "library/Movement/IncrementalMoveAndRotate.h"

#include <algorithm>

#include "library/Extensions/MathExt.h"
#include "platform/core/Time.h"

namespace PlenkLibrary::Movement {

using Extensions::IncrementalType;
using Extensions::MathExt;

void IncrementalMoveAndRotate::DescribeType(platform::TypeBuilder<IncrementalMoveAndRotate>& t) {
    t.Base<platform::Behaviour>()
        .Field("secondsToMax", &IncrementalMoveAndRotate::secondsToMax)
        .Field("type", &IncrementalMoveAndRotate::type);
    DescribeSharedSetting(t, "moveUnitsPerSecond", &IncrementalMoveAndRotate::moveUnitsPerSecond);
    DescribeSharedSetting(t, "rotateDegreesPerSecond", &IncrementalMoveAndRotate::rotateDegreesPerSecond);
    t.Field("ignoreTimescale", &IncrementalMoveAndRotate::ignoreTimescale)
        .PrivateField("m_LastRealTime", &IncrementalMoveAndRotate::m_LastRealTime)
        .PrivateField("moveAdditive", &IncrementalMoveAndRotate::moveAdditive)
        .PrivateField("rotateAdditive", &IncrementalMoveAndRotate::rotateAdditive)
        .PrivateField("moveCurrent", &IncrementalMoveAndRotate::moveCurrent)
        .PrivateField("rotateCurrent", &IncrementalMoveAndRotate::rotateCurrent)
        .Method("Reset", &IncrementalMoveAndRotate::Reset);
}

void IncrementalMoveAndRotate::OnStart() {
    m_LastRealTime = platform::Time::realtimeSinceStartup();
    moveCurrent = glm::vec3(0.f);
    rotateCurrent = glm::vec3(0.f);
}

void IncrementalMoveAndRotate::Reset() {
    switch (type) {
    case IncrementalType::Decrease:
        moveCurrent = RequireSetting(moveUnitsPerSecond, "IncrementalMoveAndRotate", "moveUnitsPerSecond").value;
        rotateCurrent = RequireSetting(rotateDegreesPerSecond, "IncrementalMoveAndRotate", "rotateDegreesPerSecond").value;
        break;
    case IncrementalType::Increase:
        moveCurrent = glm::vec3(0.f);
        rotateCurrent = glm::vec3(0.f);
        break;
    }
}

void IncrementalMoveAndRotate::OnUpdate() {
    float dt = platform::Time::deltaTime();
    // Measures the step on the real-time clock, so ramp and motion keep their speed when scaled
    // time is slowed or stopped. OnStart sets m_LastRealTime so that the first step does not count
    // from program start.
    if (ignoreTimescale) {
        const float now = platform::Time::realtimeSinceStartup();
        dt = now - m_LastRealTime;
        m_LastRealTime = now;
    }
    const Vector3andSpace& move = RequireSetting(moveUnitsPerSecond, "IncrementalMoveAndRotate", "moveUnitsPerSecond");
    const Vector3andSpace& turn = RequireSetting(rotateDegreesPerSecond, "IncrementalMoveAndRotate", "rotateDegreesPerSecond");

    // Keeps the divisions below away from zero; the raised value is written back to the field.
    secondsToMax = std::max(secondsToMax, 1.f);
    switch (type) {
    case IncrementalType::Increase:
        // A full rate of 6 over 3 seconds at a step of 0.5 s adds 1 to the rate, which Translate
        // turns into 0.5 units of travel in the first frame.
        moveAdditive = move.value / secondsToMax * dt;
        rotateAdditive = turn.value / secondsToMax * dt;
        break;
    case IncrementalType::Decrease:
        moveAdditive = -(move.value / secondsToMax * dt);
        rotateAdditive = -(turn.value / secondsToMax * dt);
        break;
    }

    // The x rate stays between 0 and its full value; the others may run through 0 to the full rate
    // the other way.
    const float fullX = move.value.x;
    // A negative full rate swaps the bounds: -4 gives the range -4 to 0, so lower does not exceed
    // upper.
    const float lower = fullX >= 0.f ? 0.f : fullX;
    const float upper = fullX >= 0.f ? fullX : 0.f;
    moveCurrent.x = MathExt::Limit(moveCurrent.x + moveAdditive.x, lower, upper);
    moveCurrent.y = MathExt::LimitAbs(moveCurrent.y + moveAdditive.y, move.value.y);
    moveCurrent.z = MathExt::LimitAbs(moveCurrent.z + moveAdditive.z, move.value.z);
    rotateCurrent.x = MathExt::LimitAbs(rotateCurrent.x + rotateAdditive.x, turn.value.x);
    rotateCurrent.y = MathExt::LimitAbs(rotateCurrent.y + rotateAdditive.y, turn.value.y);
    rotateCurrent.z = MathExt::LimitAbs(rotateCurrent.z + rotateAdditive.z, turn.value.z);

    platform::Transform& tr = transform();
    tr.Translate(moveCurrent * dt, move.space);
    tr.Rotate(rotateCurrent * dt, turn.space);
}

} // namespace PlenkLibrary::Movement
