// Saving progress every frame must not touch the heap once the keys exist.
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "support/TempDir.h"
#include "support/AllocationCounter.h"

using testing_support::g_allocations;
using testing_support::g_counting;

// The replacement below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"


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
