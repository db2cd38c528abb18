/*
 * Delivers an event to one bound method, choosing which arguments that method receives.
 */
#include "platform/core/Event.h"

namespace platform {

void EventBase::DescribeType(TypeBuilder<EventBase>& t) { t.Module(TypeModule::Platform).Flags(TypeFlag::Abstract); }

void EventBase::CallBinding(const Binding& b, std::span<const Value> args) const {
    if (!b.target.alive() || !b.method) return;
    // A stored constant wins over the event's arguments, even when the method takes no parameters.
    if (b.argument) {
        b.method->Invoke(b.instance, std::span<const Value>(&*b.argument, 1));
    } else if (b.method->parameters.empty()) {
        b.method->Invoke(b.instance, {});
    } else {
        b.method->Invoke(b.instance, args);
    }
}

} // namespace platform
