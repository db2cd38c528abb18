/*
 * Pairs the RoutineExt factories with a StartRoutine call on the given behaviour. Each method
 * builds its routine, hands it to the behaviour and passes back the handle, so no state is kept
 * here.
 */
#include "library/Extensions/BehaviourExt.h"

#include <utility>

namespace PlenkLibrary::Extensions {

// The list is taken by value and moved into the chain, so a caller that moves its list in hands
// the routines over.
platform::RoutineHandle BehaviourExt::ChainRoutines(platform::Behaviour& obj, std::vector<platform::Routine> actions) {
    return obj.StartRoutine(RoutineExt::Chain(std::move(actions)));
}

platform::RoutineHandle BehaviourExt::WaitForEndOfPhysicsStep(platform::Behaviour& obj) {
    return obj.StartRoutine(RoutineExt::WaitForEndOfPhysicsStep());
}

platform::RoutineHandle BehaviourExt::WaitForEndOfFrame(platform::Behaviour& obj) {
    return obj.StartRoutine(RoutineExt::WaitForEndOfFrame());
}

platform::RoutineHandle BehaviourExt::WaitForSeconds(platform::Behaviour& obj, float seconds) {
    return obj.StartRoutine(RoutineExt::WaitForSeconds(seconds));
}

platform::RoutineHandle BehaviourExt::WaitForSecondsRealtime(platform::Behaviour& obj, float seconds) {
    return obj.StartRoutine(RoutineExt::WaitForSecondsRealtime(seconds));
}

// The predicate is moved into the routine, which can outlive this call; whatever it captures by
// reference must live as long as the wait.
platform::RoutineHandle BehaviourExt::WaitUntil(platform::Behaviour& obj, RoutineExt::Predicate predicate) {
    return obj.StartRoutine(RoutineExt::WaitUntil(std::move(predicate)));
}

platform::RoutineHandle BehaviourExt::WaitWhile(platform::Behaviour& obj, RoutineExt::Predicate predicate) {
    return obj.StartRoutine(RoutineExt::WaitWhile(std::move(predicate)));
}

} // namespace PlenkLibrary::Extensions
