#pragma once
// A callable with an identity: two delegates are equal when they call the same operation on the same
// receiver, so ordered handler lists can remove "the first entry equal to this handler".
#include <algorithm>
#include <cstdint>
#include <functional>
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
        d.fn_ = [receiver](Args... a) { (receiver->*Method)(std::forward<Args>(a)...); };
        return d;
    }
    // A free callable. Without an explicit identity it equals only its own copies.
    static Delegate From(std::function<void(Args...)> fn, const void* owner = nullptr, std::uintptr_t id = 0) {
        Delegate d;
        d.owner_ = owner;
        d.id_ = id ? id : NextId();
        d.fn_ = std::move(fn);
        return d;
    }

    void operator()(Args... a) const { fn_(std::forward<Args>(a)...); }
    explicit operator bool() const { return static_cast<bool>(fn_); }

    friend bool operator==(const Delegate& a, const Delegate& b) { return a.owner_ == b.owner_ && a.id_ == b.id_; }

private:
    template <auto Method> static inline const char Tag = 0;
    static std::uintptr_t NextId() {
        static std::uintptr_t next = 1;
        return (next++ << 1) | 1u; // odd: never the address of a tag
    }

    const void* owner_ = nullptr;
    std::uintptr_t id_ = 0;
    std::function<void(Args...)> fn_;
};

// Removes the first entry equal to `d`; does nothing when there is none. Returns whether one went.
template <class D> bool RemoveFirst(std::vector<D>& list, const D& d) {
    auto it = std::find(list.begin(), list.end(), d);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

} // namespace PlenkLibrary
