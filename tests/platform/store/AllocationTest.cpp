// Saving progress every frame must not touch the heap once the keys exist.
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "platform/store/detail/SqliteMemory.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"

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

// A key made room for ahead is written the first time without touching the heap, in a file as in
// memory; until then it is nowhere: not read, not saved, and a key already there is left alone.
TEST(PreferenceStoreAllocation, AKeyMadeRoomForIsWrittenTheFirstTimeWithoutAllocating) {
    TempStore file;
    auto memory = platform::PreferenceStore::InMemory();
    for (platform::PreferenceStore* store : {file.get(), memory.get()}) {
        SCOPED_TRACE(store->IsInMemory() ? "in memory" : "file");
        store->SetInt("GamesPlayed", 7);
        store->CommitIfDirty();
        store->ReserveKey("ConsecutiveNearMisses");
        store->ReserveKey("ConsecutiveNearMisses"); // twice is once
        store->ReserveKey("GamesPlayed");
        EXPECT_FALSE(store->HasKey("ConsecutiveNearMisses"));
        EXPECT_EQ(store->GetInt("ConsecutiveNearMisses", -1), -1);
        EXPECT_FALSE(store->IsDirty());
        EXPECT_EQ(store->GetInt("GamesPlayed"), 7);

        g_allocations = 0;
        g_counting = true;
        store->SetInt("ConsecutiveNearMisses", 15);
        store->SetInt("GamesPlayed", 8);
        g_counting = false;
        EXPECT_EQ(g_allocations, 0);
        EXPECT_EQ(store->GetInt("ConsecutiveNearMisses"), 15);
        EXPECT_TRUE(store->CommitIfDirty());
    }
    file.Reopen();
    EXPECT_EQ(file->GetInt("ConsecutiveNearMisses"), 15);
    EXPECT_EQ(file->GetInt("GamesPlayed"), 8);
    // Made room for and never written: not in the file.
    file->ReserveKey("SoundMuted");
    file.Reopen();
    EXPECT_FALSE(file->HasKey("SoundMuted"));
}

// The end of a run saves the game's keys in the first commit since the file was opened, with no
// commit to warm anything up before it: SQLite's memory comes from the store's own arena, so that
// commit, a fully synced one and a key's deletion make no heap call either.
TEST(PreferenceStoreAllocation, TheFirstCommitsAfterOpeningMakeNoHeapCall) {
    if (!testing_support::CountsMallocCalls()) GTEST_SKIP() << "heap calls are counted at operator new only here";
    TempStore file;
    const char* keys[] = {"BestScore", "GamesPlayed", "ConsecutiveNearMisses", "SawSkins0", "SawSkins1", "Misc100"};
    for (const char* k : keys) file->SetInt(k, 1);
    file.Reopen();
    platform::PreferenceStore& store = *file;
    for (const char* k : keys) store.ReserveKey(k); // as the game's account does at load
    struct Step {
        const char* label;
        void (*run)(platform::PreferenceStore&);
    };
    const Step steps[] = {
        {"the first commit",
         [](platform::PreferenceStore& s) {
             s.SetInt("BestScore", 96);
             s.SetInt("GamesPlayed", 4);
             s.CommitIfDirty();
         }},
        {"a fully synced commit",
         [](platform::PreferenceStore& s) {
             s.SetInt("ConsecutiveNearMisses", 15);
             s.Flush();
         }},
        {"a deletion",
         [](platform::PreferenceStore& s) {
             s.DeleteKey("Misc100");
             s.CommitIfDirty();
         }},
    };
    for (const Step& step : steps) {
        g_allocations = 0;
        g_counting = true;
        step.run(store);
        g_counting = false;
        EXPECT_EQ(g_allocations, 0) << step.label;
    }
    EXPECT_TRUE(platform::SqliteMemory().installed);
    file.Reopen();
    EXPECT_EQ(file->GetInt("BestScore"), 96);
    EXPECT_EQ(file->GetInt("ConsecutiveNearMisses"), 15);
    EXPECT_FALSE(file->HasKey("Misc100"));
}
