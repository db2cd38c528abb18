// SmallVector keeps its first items in place and spills to the heap past them, contiguous either way.
#include <gtest/gtest.h>

#include <numeric>
#include <span>

#include "platform/core/SceneObject.h"
#include "platform/core/SmallVector.h"
#include "platform/core/Transform.h"
#include "support/EngineFixture.h"

using namespace platform;

TEST(SmallVector, SpillsPastItsRoomAndComesBackToItOnClear) {
    SmallVector<int, 3> v;
    for (int i = 0; i < 7; ++i) {
        v.push_back(i);
        ASSERT_EQ(v.size(), static_cast<std::size_t>(i + 1));
        const std::span<const int> items(v.data(), v.size());
        EXPECT_EQ(std::accumulate(items.begin(), items.end(), 0), i * (i + 1) / 2) << "items lost at size " << i + 1;
    }
    EXPECT_EQ(v.front(), 0);
    EXPECT_EQ(v.back(), 6);
    while (v.size() > 2) v.pop_back();
    EXPECT_EQ(v.back(), 1);
    v.clear();
    EXPECT_TRUE(v.empty());
    v.resize(3);
    EXPECT_EQ(v[0] + v[1] + v[2], 0) << "new items are default values";
}

class ShortLists : public testing_support::EngineTest {};

// Slots left behind hold nothing: a popped or cleared Ref does not keep its object's token.
TEST_F(ShortLists, ItemsTakenOutReleaseWhatTheyHeld) {
    SceneObject& o = scene().CreateObject("Held");
    const int before = o.Token()->refs;
    for (std::size_t n : {2u, 5u}) { // in place, and spilled
        SmallVector<Ref<SceneObject>, 3> v;
        for (std::size_t i = 0; i < n; ++i) v.push_back(Ref<SceneObject>(&o));
        EXPECT_EQ(o.Token()->refs, before + static_cast<int>(n));
        v.pop_back();
        EXPECT_EQ(o.Token()->refs, before + static_cast<int>(n) - 1);
        v.clear();
        EXPECT_EQ(o.Token()->refs, before) << n << " items";
    }
}

// Paths are walked in place up to eight steps; longer ones, and ".." through them, still resolve.
TEST_F(ShortLists, PathsLongerThanTheStepsKeptInPlaceResolve) {
    SceneObject* at = &scene().CreateObject("Root");
    std::string path;
    for (int i = 0; i < 11; ++i) {
        const std::string name = "N" + std::to_string(i);
        at = &scene().CreateObject(name, at);
        path += (path.empty() ? "" : "/") + name;
    }
    Transform& root = scene().Find("Root")->transform();
    EXPECT_EQ(root.Find(path), &at->transform());
    EXPECT_EQ(scene().Find("/Root/" + path), at);
    EXPECT_EQ(root.Find(path + "/../../N10"), nullptr) << "N10 is not a child of N8";
    EXPECT_EQ(root.Find(path + "/../../N9/N10"), &at->transform());
    std::string up = path;
    for (int i = 0; i < 11; ++i) up += "/..";
    EXPECT_EQ(root.Find(up), &root) << "back to where it started";
    EXPECT_EQ(root.Find(up + "/.."), nullptr) << "above the top";
}
