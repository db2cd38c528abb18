#pragma once
// A last-in-first-out stack that is safe to use from several threads: every operation holds the
// stack's own lock. It keeps its capacity, so pushing and popping in a steady state allocate nothing.
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace PlenkLibrary {

template <class T> class LockedStack {
public:
    void Push(T item) {
        std::lock_guard lock(mutex);
        items.push_back(std::move(item));
    }
    // Moves the most recently pushed item into `out`; false (and `out` untouched) when empty.
    bool TryPop(T& out) {
        std::lock_guard lock(mutex);
        if (items.empty()) return false;
        out = std::move(items.back());
        items.pop_back();
        return true;
    }
    void Clear() {
        std::lock_guard lock(mutex);
        items.clear();
    }
    void Reserve(std::size_t count) {
        std::lock_guard lock(mutex);
        items.reserve(count);
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex);
        return items.size();
    }

private:
    mutable std::mutex mutex;
    std::vector<T> items;
};

} // namespace PlenkLibrary
