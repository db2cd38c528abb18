#pragma once
// Everything the engine knows about one run lives here: the clocks, the active scene, the quit
// request, and one slot per facility or class that keeps state for the run (input, the screen,
// saved data, assets, audio, and the game's own class-wide state). One context is current at any
// time. An Engine adopts the current context when it starts (so what was set up before it, such
// as a seed or a screen size, carries into the run) and, when it ends, destroys everything in it
// and leaves a fresh one current: the next engine in the same process starts from nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Time.h"

namespace platform {

class Engine;
class Scene;

// The kernel's own state for one run, reset as one.
struct KernelState {
    Time::State time;
    Scene* activeScene = nullptr;
    bool quitRequested = false;
    bool busy = false; // Application::SetBusy
    int exitCode = 0;
    int failure = 0; // the first failure reported (an output not written): the exit status wins over exitCode
    bool logEnabled = true;
    std::uint32_t random[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x3C6EF372u}; // Random's generator
};

class EngineContext : public KernelState {
public:
    constexpr EngineContext() = default;
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // The current context: a pointer read.
    static EngineContext& Current() noexcept { return *current_; }

    // The engine that owns this context; nullptr while none runs.
    Engine* engine = nullptr;

    // ---- state declared above the kernel ------------------------------------------------------
    // One T per context, value-initialised on first use and destroyed, in reverse order of first
    // use, when the context is cleared. Facilities keep their state here (Input, Screen, ...), and
    // so does every class-wide value of the library and the game, so an engine's end resets it.
    template <class T> T& Get() {
        const std::size_t id = SlotId<T>();
        if (slots_ && id < slots_->byId.size() && slots_->byId[id]) return static_cast<Slot<T>&>(*slots_->byId[id]).value;
        return Make<T>(id);
    }
    // The slot's value when it was made in this context, else nullptr (nothing is made).
    template <class T> T* Find() {
        const std::size_t id = SlotId<T>();
        if (slots_ && id < slots_->byId.size() && slots_->byId[id]) return &static_cast<Slot<T>&>(*slots_->byId[id]).value;
        return nullptr;
    }

    // ---- the engine's side --------------------------------------------------------------------
    // Makes `owner` current, moving into it everything the current context holds.
    static void Adopt(EngineContext& owner, Engine& engine);
    // Destroys the slots of `owner` (while it is still current, so their destructors see it),
    // resets its kernel state and makes a fresh context current.
    static void Release(EngineContext& owner);

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    template <class T> struct Slot final : SlotBase { T value{}; };

    static std::size_t NextSlotId();
    template <class T> static std::size_t SlotId() {
        static const std::size_t id = NextSlotId();
        return id;
    }
    template <class T> T& Make(std::size_t id) {
        auto slot = std::make_unique<Slot<T>>();
        T& value = slot->value;
        Store(id, std::move(slot));
        return value;
    }
    void Store(std::size_t id, std::unique_ptr<SlotBase> slot);
    void ClearSlots();
    void MoveFrom(EngineContext& other);

    struct Slots {
        std::vector<std::unique_ptr<SlotBase>> byId; // by slot id
        std::vector<std::size_t> order; // slot ids in order of first use
    };
    // Made with the first slot: an empty pointer keeps the context constant-initialisable with
    // C++ libraries whose std::vector has no constexpr constructor yet (the web build's).
    std::unique_ptr<Slots> slots_;

    static EngineContext* current_;
};

} // namespace platform
