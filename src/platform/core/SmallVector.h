#pragma once
// A vector that holds its first N items in place and goes to the heap only past them, so that the
// short lists made in a frame (the steps of a path, an animator's targets) allocate nothing. The
// items stay contiguous. Slots past the size hold default values (a Ref there holds nothing).
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

template <class T, std::size_t N> class SmallVector {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return spilled_ ? heap_.data() : inPlace_.data(); }
    const T* data() const { return spilled_ ? heap_.data() : inPlace_.data(); }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    void push_back(T v) {
        if (!spilled_ && size_ == N) {
            heap_.reserve(2 * N);
            for (T& x : inPlace_) heap_.push_back(std::exchange(x, T{}));
            spilled_ = true;
        }
        if (spilled_) heap_.push_back(std::move(v));
        else inPlace_[size_] = std::move(v);
        ++size_;
    }
    void pop_back() {
        --size_;
        if (spilled_) heap_.pop_back();
        else inPlace_[size_] = T{};
    }
    // Back to the items in place; heap room taken before is kept for the next spill.
    void clear() {
        if (spilled_) heap_.clear();
        else
            for (std::size_t i = 0; i < size_; ++i) inPlace_[i] = T{};
        size_ = 0;
        spilled_ = false;
    }
    void resize(std::size_t n) {
        while (size_ > n) pop_back();
        while (size_ < n) push_back(T{});
    }

private:
    std::array<T, N> inPlace_{};
    std::vector<T> heap_;
    std::size_t size_ = 0;
    bool spilled_ = false;
};

} // namespace platform
