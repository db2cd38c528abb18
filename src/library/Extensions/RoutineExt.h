#pragma once
// Small routines built from an action, a wait or other routines. Every operation returns a new
// routine that has not started: creating it runs nothing, and its arguments are captured at
// creation. Start it with Behaviour::StartRoutine or the BehaviourExt starters.
#include <array>
#include <concepts>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/routine/Routine.h"

namespace PlenkLibrary::Extensions {

struct RoutineExt {
    using Action = std::function<void()>;
    using Predicate = std::function<bool()>;

    // Runs the action in its first step, then waits for the next frame and finishes.
    static platform::Routine Do(Action action);
    // Waits secondsDelay seconds of scaled time, then runs the action and finishes.
    static platform::Routine Do(Action action, float secondsDelay);

    // Runs the routines one after another: each starts on the routine host (RoutineHost::Get(),
    // the Game component once the game has installed itself), not on the chain's own host, and the
    // next starts in the same frame as the one before it finishes. An empty chain finishes in the
    // step that starts it. Every routine must be a fresh one (std::invalid_argument otherwise).
    static platform::Routine Chain(std::vector<platform::Routine> actions);
    // The same with the routines held in the chain's own frame (pooled): nothing else allocated.
    template <class... R>
    requires(std::same_as<R, platform::Routine>&&...) // fresh routines, handed over
        static platform::Routine Chain(R&&... actions) {
        std::array<platform::Routine, sizeof...(R)> list{std::move(actions)...};
        RequireFresh(list);
        return RunChain(std::move(list));
    }

    // Waits `time` seconds of scaled time, then finishes.
    static platform::Routine WaitForSeconds(float time);
    // Waits `time` seconds of unscaled real time, then finishes.
    static platform::Routine WaitForSecondsRealtime(float time);
    // Waits until the end of the current frame, after it has been drawn.
    static platform::Routine WaitForEndOfFrame();
    // Waits until the next physics step has run.
    static platform::Routine WaitForEndOfPhysicsStep();
    // Waits while the predicate returns true, testing it once per frame.
    static platform::Routine WaitWhile(Predicate predicate);
    // Waits until the predicate returns true, testing it once per frame.
    static platform::Routine WaitUntil(Predicate predicate);

private:
    // std::invalid_argument naming the first routine that is not a fresh one.
    static void RequireFresh(std::span<const platform::Routine> actions);
    // Starts the routine on the routine host.
    static platform::RoutineHandle StartOnHost(platform::Routine action);
    // The chain's routine, owning them in its frame (an array or a vector of them).
    template <class List> static platform::Routine RunChain(List actions) {
        for (std::size_t index = 0; index < actions.size(); ++index) {
            const platform::RoutineHandle running = StartOnHost(std::move(actions[index]));
            co_await running;
        }
    }
};

} // namespace PlenkLibrary::Extensions
