/*
 * Forwards the loop's physics step and shutdown to the scene's Physics2D service and keeps no
 * state itself.
 */
#include "platform/physics/Physics2DSubsystem.h"

#include "platform/core/Time.h"
#include "platform/physics/Physics2D.h"

namespace platform {

void Physics2DSubsystem::PhysicsStep(Scene& scene) { scene.Service<Physics2D>().Step(Time::physicsStep()); }

void Physics2DSubsystem::Shutdown(Scene& scene) { scene.Service<Physics2D>().SetReportsEnabled(false); }

} // namespace platform
