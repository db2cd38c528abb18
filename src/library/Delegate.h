#pragma once
// A callable with an identity: two delegates are equal when they call the same operation on the same
// receiver, so ordered handler lists can remove "the first entry equal to this handler".
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace PlenkLibrary {

template <class... Args> class Delegate {
public:
    Delegate() = default;

    // Calls `(receiver->*Method)(args...)`; equal to every other delegate bound to the same method
    // and receiver.
    template <auto Method, class C> static Delegate Bind(C* receiver) {
        Delegate d;
        d.owner_ = receiver;
        d.id_ = reinterpret_cast<std::uintptr_t>(&Tag<Method>);
        d.receiver_ = receiver;
        d.thunk_ = [](void* r, Args... a) { (static_cast<C*>(r)->*Method)(std::forward<Args>(a)...); };
        return d;
    }
    // A free callable. Without an explicit identity it equals only its own copies.
    static Delegate From(std::function<void(Args...)> fn, const void* owner = nullptr, std::uintptr_t id = 0) {
        Delegate d;
        d.owner_ = owner;
        d.id_ = id ? id : NextId();
        if (fn) d.fn_ = std::make_shared<const std::function<void(Args...)>>(std::move(fn));
        return d;
    }

    void operator()(Args... a) const {
        if (thunk_) return thunk_(receiver_, std::forward<Args>(a)...);
        if (!fn_) throw std::bad_function_call();
        (*fn_)(std::forward<Args>(a)...);
    }
    explicit operator bool() const { return thunk_ != nullptr || fn_ != nullptr; }

    friend bool operator==(const Delegate& a, const Delegate& b) { return a.owner_ == b.owner_ && a.id_ == b.id_; }

private:
    template <auto Method> static inline const char Tag = 0;
    static std::uintptr_t NextId() {
        static std::uintptr_t next = 1;
        return (next++ << 1) | 1u; // odd: never the address of a tag
    }

    const void* owner_ = nullptr;
    std::uintptr_t id_ = 0;
    // Copying a delegate (a handler list walked from a copy) allocates nothing: a bound method is
    // a receiver and a plain function, and a free callable is shared by every copy, each of which
    // keeps it alive while it runs.
    void* receiver_ = nullptr;
    void (*thunk_)(void*, Args...) = nullptr;
    std::shared_ptr<const std::function<void(Args...)>> fn_;
};

// Removes the first entry equal to `d`; does nothing when there is none. Returns whether one went.
template <class D> bool RemoveFirst(std::vector<D>& list, const D& d) {
    auto it = std::find(list.begin(), list.end(), d);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

} // namespace PlenkLibrary
