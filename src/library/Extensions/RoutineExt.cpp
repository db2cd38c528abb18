/*
 * Builds routines in two layers: public factories that check and move their arguments, and
 * coroutines that do the waiting and calling. The factories are ordinary functions, so their
 * exceptions reach the caller at once, and a coroutine is created only after the checks pass.
 * Chain follows the same pattern, checking its whole list before RunChain takes ownership of it.
 */
#include "library/Extensions/RoutineExt.h"

#include <stdexcept>
#include <utility>

#include "library/RoutineHost.h"
#include "platform/core/Behaviour.h"

namespace PlenkLibrary::Extensions {

namespace {
// The coroutines themselves; the public factories check their arguments first, so a bad argument
// is reported where the routine is made rather than when it first runs.
platform::Routine DoNow(RoutineExt::Action action) {
    action();
    // Reached only after the action returns, so an action that throws skips this wait.
    co_await platform::NextFrame{};
}

platform::Routine DoLater(RoutineExt::Action action, float secondsDelay) {
    // The wait comes first, so a routine dropped during the delay never runs its action.
    co_await platform::WaitForSeconds{secondsDelay};
    action();
}

platform::Routine Seconds(float time) { co_await platform::WaitForSeconds{time}; }
platform::Routine SecondsRealtime(float time) { co_await platform::WaitForSecondsRealtime{time}; }
platform::Routine EndOfFrame() { co_await platform::WaitForEndOfFrame{}; }
platform::Routine PhysicsStep() { co_await platform::WaitForPhysicsStep{}; }
platform::Routine While(RoutineExt::Predicate predicate) { co_await platform::WaitWhile{std::move(predicate)}; }
platform::Routine Until(RoutineExt::Predicate predicate) { co_await platform::WaitUntil{std::move(predicate)}; }

// Rejects an empty std::function, which would otherwise throw std::bad_function_call only when
// called. The operation name goes into the message to identify the factory.
void RequireAction(const RoutineExt::Action& action, const char* operation) {
    if (!action) throw std::invalid_argument(std::string("RoutineExt::") + operation + " needs an action");
}
void RequirePredicate(const RoutineExt::Predicate& predicate, const char* operation) {
    if (!predicate) throw std::invalid_argument(std::string("RoutineExt::") + operation + " needs a predicate");
}
} // namespace

platform::Routine RoutineExt::Do(Action action) {
    RequireAction(action, "Do");
    return DoNow(std::move(action));
}

platform::Routine RoutineExt::Do(Action action, float secondsDelay) {
    RequireAction(action, "Do");
    return DoLater(std::move(action), secondsDelay);
}

// Stops at the first unusable routine and reports its zero-based index, so the second argument of
// Chain is "routine 1".
void RoutineExt::RequireFresh(std::span<const platform::Routine> actions) {
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (!actions[i].valid())
            throw std::invalid_argument("RoutineExt::Chain: routine " + std::to_string(i) +
                                        " has already been started or moved away");
}

platform::RoutineHandle RoutineExt::StartOnHost(platform::Routine action) {
    // The handle lets RunChain await this routine before it starts the next one.
    return RoutineHost::Get().StartRoutine(std::move(action));
}

platform::Routine RoutineExt::Chain(std::vector<platform::Routine> actions) {
    // Must come before the move, while the list still holds the routines. A bad third entry is
    // thus reported before the first two have run.
    RequireFresh(actions);
    return RunChain(std::move(actions));
}

platform::Routine RoutineExt::WaitForSeconds(float time) { return Seconds(time); }

platform::Routine RoutineExt::WaitForSecondsRealtime(float time) { return SecondsRealtime(time); }

platform::Routine RoutineExt::WaitForEndOfFrame() { return EndOfFrame(); }

platform::Routine RoutineExt::WaitForEndOfPhysicsStep() { return PhysicsStep(); }

platform::Routine RoutineExt::WaitWhile(Predicate predicate) {
    // Checked here because While would not touch the predicate until the routine runs.
    RequirePredicate(predicate, "WaitWhile");
    return While(std::move(predicate));
}

platform::Routine RoutineExt::WaitUntil(Predicate predicate) {
    RequirePredicate(predicate, "WaitUntil");
    return Until(std::move(predicate));
}

} // namespace PlenkLibrary::Extensions
