#pragma once
// Starters for the RoutineExt routines on a behaviour component. Each starts the routine on `obj`
// (its first step runs inside the call) and returns the handle of the running routine; the
// routine stops when `obj` is destroyed or its scene object deactivated.
#include <concepts>
#include <type_traits>
#include <vector>

#include "library/Extensions/RoutineExt.h"
#include "platform/core/Behaviour.h"
#include "platform/routine/Routine.h"

namespace PlenkLibrary::Extensions {

struct BehaviourExt {
    // Starts RoutineExt::Chain(actions) on obj. The chained routines themselves run on the
    // routine host (see RoutineExt::Chain).
    static platform::RoutineHandle ChainRoutines(platform::Behaviour& obj, std::vector<platform::Routine> actions);
    template <class... R>
    requires(std::same_as<R, platform::Routine>&&...) // fresh routines, handed over
        static platform::RoutineHandle ChainRoutines(platform::Behaviour& obj, R&&... actions) {
        return obj.StartRoutine(RoutineExt::Chain(std::move(actions)...));
    }

    static platform::RoutineHandle WaitForEndOfPhysicsStep(platform::Behaviour& obj);
    static platform::RoutineHandle WaitForEndOfFrame(platform::Behaviour& obj);
    static platform::RoutineHandle WaitForSeconds(platform::Behaviour& obj, float seconds);
    static platform::RoutineHandle WaitForSecondsRealtime(platform::Behaviour& obj, float seconds);
    static platform::RoutineHandle WaitUntil(platform::Behaviour& obj, RoutineExt::Predicate predicate);
    static platform::RoutineHandle WaitWhile(platform::Behaviour& obj, RoutineExt::Predicate predicate);
};

} // namespace PlenkLibrary::Extensions
