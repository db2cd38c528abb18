/*
 * Hands routine calls to the scene's routines, with the behaviour itself as their owner.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Scene.h"

namespace platform {

void Behaviour::DescribeType(TypeBuilder<Behaviour>& t) {
    t.Base<Component>().Module(TypeModule::Platform).Flags(TypeFlag::Abstract);
}

// scene() goes through the attached object, which is still null while a constructor runs.
RoutineHandle Behaviour::StartRoutine(Routine routine) { return scene().routines().Start(*this, std::move(routine)); }
void Behaviour::StopRoutine(const RoutineHandle& handle) { scene().routines().Stop(handle); }
void Behaviour::StopAllRoutines() { scene().routines().StopAll(*this); }

} // namespace platform
