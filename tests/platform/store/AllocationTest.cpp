// Saving progress every frame must not touch the heap once the keys exist.
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "support/TempDir.h"

// The replacement below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
bool g_counting = false;
std::size_t g_allocations = 0;
} // namespace

void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::size_t AllocationsOfFrames(platform::PreferenceStore& store, int frames) {
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < frames; ++i) {
        store.SetInt("BestScore", i);
        store.SetInt("GamesPlayed", i / 10);
        store.SetFloat("AudioGroup.master.Volume", static_cast<float>(i) * -0.25f);
        store.SetString("SelectedSkin", (i & 1) ? "gold" : "wood");
        store.CommitIfDirty();
    }
    g_counting = false;
    return g_allocations;
}

} // namespace

TEST(PreferenceStoreAllocation, SettingExistingKeysAndCommittingAllocatesNothing) {
    TempStore file;
    auto memory = platform::PreferenceStore::InMemory();
    for (platform::PreferenceStore* store : {file.get(), memory.get()}) {
        AllocationsOfFrames(*store, 2); // the keys come into being
        EXPECT_EQ(AllocationsOfFrames(*store, 200), 0u) << (store->IsInMemory() ? "in memory" : "file");
    }
}
