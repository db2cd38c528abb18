/*
 * Makes settings through std::allocate_shared with an allocator that keeps released blocks on a
 * free list and hands them out again, last one first. The first allocation fixes the block size
 * the list serves; other sizes go straight to operator new and delete. The list is plain global
 * state without a lock, so settings have to be made and released on one thread.
 */
#include "library/Movement/Vector3andSpace.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace PlenkLibrary::Movement {

namespace {
// Settings share one block size (the setting with its shared count); a block given back when the
// last holder lets go serves the next setting made.
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* g_freeBlocks = nullptr;
std::size_t g_blockBytes = 0;

template <class T> struct SettingAllocator {
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t));
    SettingAllocator() = default;
    template <class U> SettingAllocator(const SettingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (g_blockBytes == 0) g_blockBytes = bytes;
        if (bytes == g_blockBytes && g_freeBlocks != nullptr) {
            FreeBlock* b = g_freeBlocks;
            g_freeBlocks = b->next;
            return reinterpret_cast<T*>(b);
        }
        // A free block keeps its link in its own bytes, so it must be at least as large as a
        // FreeBlock.
        return static_cast<T*>(::operator new(std::max(bytes, sizeof(FreeBlock))));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) != g_blockBytes) {
            ::operator delete(p);
            return;
        }
        auto* b = reinterpret_cast<FreeBlock*>(p);
        b->next = g_freeBlocks;
        g_freeBlocks = b;
    }
    // The allocator has no state of its own, so one instance may give back what another handed
    // out.
    friend bool operator==(const SettingAllocator&, const SettingAllocator&) { return true; }
};
} // namespace

SharedVector3andSpace MakeSetting() { return std::allocate_shared<Vector3andSpace>(SettingAllocator<Vector3andSpace>()); }

void Vector3andSpace::DescribeType(platform::TypeBuilder<Vector3andSpace>& t) {
    t.Flags(platform::TypeFlag::Serializable).Field("value", &Vector3andSpace::value).Field("space", &Vector3andSpace::space);
}

} // namespace PlenkLibrary::Movement
