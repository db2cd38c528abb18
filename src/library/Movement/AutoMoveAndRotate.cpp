/*
 * Applies a per-second movement and rotation to the object's transform, scaled by the time step of
 * each update. The step is either the engine's frame time or the difference between two real-time
 * readings, for which OnStart supplies the first.
 */
#include "library/Movement/AutoMoveAndRotate.h"

#include "platform/core/Time.h"

namespace PlenkLibrary::Movement {

void AutoMoveAndRotate::DescribeType(platform::TypeBuilder<AutoMoveAndRotate>& t) {
    t.Base<platform::Behaviour>();
    DescribeSharedSetting(t, "moveUnitsPerSecond", &AutoMoveAndRotate::moveUnitsPerSecond);
    DescribeSharedSetting(t, "rotateDegreesPerSecond", &AutoMoveAndRotate::rotateDegreesPerSecond);
    t.Field("ignoreTimescale", &AutoMoveAndRotate::ignoreTimescale)
        .PrivateField("m_LastRealTime", &AutoMoveAndRotate::m_LastRealTime)
        .Field("deltaTime", &AutoMoveAndRotate::deltaTime, false);
}

// Without this reading, the first real-time step would cover all the time since startup.
void AutoMoveAndRotate::OnStart() { m_LastRealTime = platform::Time::realtimeSinceStartup(); }

void AutoMoveAndRotate::OnUpdate() {
    float dt = platform::Time::deltaTime();
    if (ignoreTimescale) {
        const float now = platform::Time::realtimeSinceStartup();
        dt = now - m_LastRealTime;
        // Stored for the next update, so consecutive steps join without gaps or overlap.
        m_LastRealTime = now;
    }
    deltaTime = dt;
    const Vector3andSpace& move = RequireSetting(moveUnitsPerSecond, "AutoMoveAndRotate", "moveUnitsPerSecond");
    const Vector3andSpace& turn = RequireSetting(rotateDegreesPerSecond, "AutoMoveAndRotate", "rotateDegreesPerSecond");
    platform::Transform& tr = transform();
    // A rate of 2 with a step of 0.5 moves 1 unit. Moving precedes turning, so this frame's turn
    // does not affect this frame's move.
    tr.Translate(move.value * dt, move.space);
    tr.Rotate(turn.value * dt, turn.space);
}

} // namespace PlenkLibrary::Movement
