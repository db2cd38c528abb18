#include "platform/core/EngineContext.h"

#include <atomic>
#include <utility>

namespace platform {
namespace {
// The context current while no engine runs. Constant-initialised, so it is there before any
// other static initialiser of the program could look for it.
constinit EngineContext g_idle;
} // namespace

constinit EngineContext* EngineContext::current_ = &g_idle;

EngineContext::~EngineContext() { ClearSlots(); }

std::size_t EngineContext::NextSlotId() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void EngineContext::Store(std::size_t id, std::unique_ptr<SlotBase> slot) {
    if (!slots_) slots_ = std::make_unique<Slots>();
    if (id >= slots_->byId.size()) slots_->byId.resize(id + 1);
    slots_->byId[id] = std::move(slot);
    slots_->order.push_back(id);
}

void EngineContext::ClearSlots() {
    // Newest first; a destructor may still read an older slot of the same context.
    if (!slots_) return;
    while (!slots_->order.empty()) {
        const std::size_t id = slots_->order.back();
        slots_->order.pop_back();
        std::unique_ptr<SlotBase> slot = std::move(slots_->byId[id]);
        slot.reset(); // may make a slot of its own: the loop takes that one next
    }
    slots_->byId.clear();
}

void EngineContext::MoveFrom(EngineContext& other) {
    static_cast<KernelState&>(*this) = other;
    static_cast<KernelState&>(other) = KernelState{};
    slots_ = std::move(other.slots_);
}

void EngineContext::Adopt(EngineContext& owner, Engine& engine) {
    EngineContext& from = Current();
    if (&from != &owner) owner.MoveFrom(from);
    owner.engine = &engine;
    current_ = &owner;
}

void EngineContext::Release(EngineContext& owner) {
    owner.ClearSlots();
    static_cast<KernelState&>(owner) = KernelState{};
    owner.engine = nullptr;
    // The idle context gave everything to the engine when it started, so it is fresh again.
    if (current_ == &owner) current_ = &g_idle;
}

} // namespace platform
