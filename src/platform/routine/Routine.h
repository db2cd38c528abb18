#pragma once
// Routines: C++20 coroutines stepped by the frame loop. A function returning Routine is a routine;
// creating one runs nothing, Behaviour::StartRoutine runs its first step and returns a handle.
//
//   Routine Blink(SpriteRenderer& r) {
//       for (;;) { r.SetEnabled(!r.enabled()); co_await WaitForSeconds{0.5f}; }
//   }
//
// What a back end provides: none; routines are plain C++ coroutines resumed by the frame loop.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>

namespace platform {

class RoutineScheduler;
struct RoutineRecord;

enum class WaitKind : std::uint8_t {
    None, // not suspended on anything (about to run or finished)
    NextFrame,
    Seconds, // scaled time
    Realtime, // unscaled time
    EndOfFrame,
    PhysicsStep,
    Until, // predicate true
    While, // predicate false
    Routine, // another routine finished
};

// A running routine, as seen from outside. Cheap to copy; stays valid (reporting "not running")
// after the routine ends.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

private:
    friend class RoutineScheduler;
    friend struct RoutineAwaiter;
    RoutineHandle(RoutineRecord* r, std::uint32_t gen) : record_(r), generation_(gen) {}
    RoutineRecord* record_ = nullptr;
    std::uint32_t generation_ = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }

        // Routine frames come from a pool so that starting routines in play allocates nothing
        // once the pool has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    bool valid() const { return static_cast<bool>(handle_); }
    // Routines cannot be rewound.
    [[noreturn]] static void Reset() { throw std::logic_error("restarting a routine from the beginning is not supported"); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : handle_(h) {}
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }
    Handle handle_ = nullptr;
};

// ---- waits -------------------------------------------------------------------------------------
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
struct NextFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitForSeconds : WaitBase {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
struct WaitForSecondsRealtime : WaitBase {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
struct WaitForEndOfFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitForPhysicsStep : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitUntil : WaitBase {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h);
};
struct WaitWhile : WaitBase {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return !predicate(); }
    void await_suspend(Routine::Handle h);
};
// `co_await handle` resumes, in the same frame, once that routine has finished.
struct RoutineAwaiter {
    RoutineHandle handle;
    bool await_ready() const noexcept { return !handle.IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(RoutineHandle h) { return RoutineAwaiter{h}; }

} // namespace platform
