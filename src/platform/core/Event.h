#pragma once
// A scene-bindable event: persistent bindings (a method of a component found by path and name,
// with an optional constant argument) resolved when the scene is built, plus code listeners.
// Invoke calls the bindings, then the listeners, in the order they were added.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/reflect/Reflect.h"

namespace platform {

class EventBase {
    ZINTOR_REFLECT_PLAIN(EventBase)
public:
    using IsPlatformEvent = void;
    struct Binding {
        Ref<Object> target;
        Instance instance; // the target as its registered type
        const MemberInfo* method = nullptr;
        std::optional<Value> argument;
    };
    virtual ~EventBase() = default;
    void AddBinding(Binding b) { bindings_.push_back(std::move(b)); }
    const std::vector<Binding>& bindings() const { return bindings_; }
    // The types of the values Invoke passes to bindings without a constant argument.
    virtual std::vector<const TypeInfo*> ArgumentTypes() const = 0;
    std::size_t listenerCount() const { return bindings_.size() + codeListenerCount(); }

protected:
    virtual std::size_t codeListenerCount() const = 0;
    // Calls one binding with the event's arguments; a binding whose target is gone is skipped.
    void CallBinding(const Binding& b, std::span<const Value> args) const;

    std::vector<Binding> bindings_;
};

template <class... Args> class Event final : public EventBase {
public:
    using Listener = std::function<void(Args...)>;

    static void DescribeType(TypeBuilder<Event>& t) {
        t.template Base<EventBase>();
        t.Module(TypeModule::Platform);
    }

    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }

    void Invoke(Args... args) const {
        if (!bindings_.empty()) {
            const Value values[sizeof...(Args) + 1] = {Value::Of(args)..., Value()};
            for (const Binding& b : bindings_) CallBinding(b, std::span<const Value>(values, sizeof...(Args)));
        }
        for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i](args...);
    }

    std::vector<const TypeInfo*> ArgumentTypes() const override { return {&TypeOf<std::remove_cvref_t<Args>>()...}; }

private:
    std::size_t codeListenerCount() const override { return listeners_.size(); }
    std::vector<Listener> listeners_;
};

} // namespace platform
