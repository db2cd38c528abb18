// The broadphase grid finds every box that overlaps a box, once, wherever and however large the
// boxes are, and keeps doing so while they move, go and come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <set>
#include <vector>

#include "platform/physics/detail/BroadPhase.h"
#include "support/AllocationCounter.h"

using platform::BroadPhase;

namespace {

struct Box {
    glm::vec2 lo, hi;
};

bool Overlap(const Box& a, const Box& b) { return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y; }

// What a look around `proxy` finds, each proxy counted as often as it was visited.
std::multiset<int> Found(BroadPhase& broad, int proxy, unsigned groups = BroadPhase::kAllGroups) {
    std::multiset<int> found;
    broad.Query(proxy, groups, [&](int other) { found.insert(other); });
    return found;
}

// Every box overlapping boxes[self], of a group in `groups` (bit g: group g; no groups given: all).
std::multiset<int> Expected(const std::vector<Box>& boxes, const std::vector<int>& ids, std::size_t self,
                            const std::vector<int>* group = nullptr, unsigned groups = BroadPhase::kAllGroups) {
    std::multiset<int> expected;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (i != self && ids[i] >= 0 && Overlap(boxes[self], boxes[i]) && (!group || (groups >> (*group)[i] & 1u)))
            expected.insert(ids[i]);
    return expected;
}

struct EdgeCase {
    const char* label;
    Box a, b;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.label; }

class BroadPhaseEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(BroadPhaseEdges, FindsOverlapsAndOnlyThem) {
    const EdgeCase& c = GetParam();
    BroadPhase broad;
    int tagA = 0, tagB = 0;
    const int a = broad.Create(c.a.lo, c.a.hi, &tagA);
    const int b = broad.Create(c.b.lo, c.b.hi, &tagB);
    const bool overlap = Overlap(c.a, c.b);
    EXPECT_EQ(Found(broad, a), overlap ? std::multiset<int>{b} : std::multiset<int>{});
    EXPECT_EQ(Found(broad, b), overlap ? std::multiset<int>{a} : std::multiset<int>{});
    EXPECT_EQ(broad.Overlap(a, b), overlap);
    EXPECT_EQ(broad.UserData(a), &tagA);
}

constexpr float kCell = BroadPhase::kCellSize;

INSTANTIATE_TEST_SUITE_P(
    Boxes, BroadPhaseEdges,
    testing::Values(EdgeCase{"TouchingAtACellBorder", {{kCell - 1, 0}, {kCell, 1}}, {{kCell, 0}, {kCell + 1, 1}}},
                    EdgeCase{"ApartAcrossACellBorder", {{kCell - 1, 0}, {kCell - 0.001f, 1}}, {{kCell, 0}, {kCell + 1, 1}}},
                    EdgeCase{"TouchingAtACornerBelowZero", {{-1, -1}, {0, 0}}, {{0, 0}, {1, 1}}},
                    EdgeCase{"TwoPointsAtOneSpot", {{0.5f, 0.5f}, {0.5f, 0.5f}}, {{0.5f, 0.5f}, {0.5f, 0.5f}}},
                    EdgeCase{"SameCellApart", {{0.1f, 0.1f}, {0.4f, 0.4f}}, {{0.6f, 0.6f}, {0.9f, 0.9f}}},
                    EdgeCase{"HashNeighboursFarApart", {{0, 0}, {1, 1}}, {{1024 * kCell, 0}, {1024 * kCell + 1, 1}}},
                    EdgeCase{"AWideBoxOverASmallOne", {{-50, -50}, {50, 50}}, {{3, 3}, {4, 4}}},
                    EdgeCase{"AWideBoxBesideASmallOne", {{-50, -50}, {50, 50}}, {{51, 3}, {52, 4}}},
                    EdgeCase{"TwoWideBoxes", {{-50, -50}, {50, 0}}, {{-50, 0}, {50, 50}}},
                    EdgeCase{"FarOutWhereCellsAreClamped", {{1e12f, 1e12f}, {1e12f, 1e12f}}, {{1e12f, 1e12f}, {1.1e12f, 1e12f}}},
                    EdgeCase{"FarOutBelow", {{-3e38f, 0}, {-3e38f, 1}}, {{-3e38f, 0.5f}, {-2e38f, 2}}},
                    EdgeCase{"FarOutApart", {{-3e38f, 0}, {-3e38f, 1}}, {{3e38f, 0}, {3e38f, 1}}}),
    [](const testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.label); });

// Many boxes of every size move, go and come back at random; every look agrees with comparing
// every pair, and no box is visited twice in one look.
TEST(BroadPhaseTest, AgreesWithComparingEveryPairWhileBoxesMoveGoAndComeBack) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-30.f, 30.f), small(0.f, 1.5f), unit(0.f, 1.f);
    auto randomBox = [&] {
        const glm::vec2 lo{place(rng), place(rng)};
        const float kind = unit(rng);
        // Mostly the game's sizes; some points, some spanning many cells, a few wide.
        const glm::vec2 size = kind < 0.1f ? glm::vec2(0.f)
            : kind < 0.8f                  ? glm::vec2(small(rng), small(rng))
            : kind < 0.95f                 ? glm::vec2(small(rng) * 4.f, small(rng) * 4.f)
                                           : glm::vec2(place(rng) + 30.f, small(rng) * 20.f);
        return Box{lo, lo + size};
    };

    BroadPhase broad;
    std::vector<Box> boxes(400);
    std::vector<int> ids(boxes.size(), -1);
    // Each box in one of the two groups; some change group as they go.
    std::vector<int> group(boxes.size(), 0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = randomBox();
        group[i] = unit(rng) < 0.3f ? 1 : 0;
        ids[i] = broad.Create(boxes[i].lo, boxes[i].hi, &boxes[i], group[i]);
    }
    for (int round = 0; round < 60; ++round) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const float what = unit(rng);
            if (ids[i] < 0) {
                if (what < 0.5f) {
                    boxes[i] = randomBox();
                    group[i] = what < 0.15f ? 1 : 0;
                    ids[i] = broad.Create(boxes[i].lo, boxes[i].hi, &boxes[i], group[i]);
                }
            } else if (what < 0.05f) {
                broad.Destroy(ids[i]);
                ids[i] = -1;
            } else if (what < 0.08f) {
                group[i] = 1 - group[i];
                broad.SetGroup(ids[i], group[i]);
                ASSERT_EQ(broad.Group(ids[i]), group[i]);
            } else if (what < 0.6f) {
                // A little way (mostly staying in its cells), or a jump somewhere else at another
                // size (a small box turning wide, or back).
                if (what < 0.5f) {
                    const glm::vec2 step = glm::vec2(unit(rng) - 0.5f, unit(rng) - 0.5f) * 0.3f;
                    boxes[i].lo += step;
                    boxes[i].hi += step;
                } else {
                    boxes[i] = randomBox();
                }
                broad.Move(ids[i], boxes[i].lo, boxes[i].hi);
            }
        }
        std::size_t live = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (ids[i] < 0) continue;
            ++live;
            ASSERT_EQ(broad.UserData(ids[i]), &boxes[i]);
            ASSERT_EQ(Found(broad, ids[i]), Expected(boxes, ids, i)) << "round " << round << ", box " << i;
            for (const unsigned groups : {1u, 2u})
                ASSERT_EQ(Found(broad, ids[i], groups), Expected(boxes, ids, i, &group, groups))
                    << "round " << round << ", box " << i << ", groups " << groups;
        }
        ASSERT_EQ(broad.proxyCount(), live);
    }
}

// Ids go back into use, and once the tables have grown to the world's size moving, going and
// coming back allocate nothing.
TEST(BroadPhaseTest, ReusesIdsAndAllocatesNothingOnceGrown) {
    BroadPhase broad;
    std::vector<int> ids;
    for (int i = 0; i < 600; ++i) {
        const glm::vec2 lo{static_cast<float>(i % 30) * 0.8f, static_cast<float>(i / 30) * 0.8f};
        ids.push_back(broad.Create(lo, lo + glm::vec2(1.f), nullptr));
    }
    const int gone = ids[17];
    broad.Destroy(gone);
    EXPECT_EQ(broad.Create({0, 0}, {1, 1}, nullptr), gone);

    auto rounds = [&] {
        for (int round = 0; round < 50; ++round) {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const float dy = static_cast<float>(round % 7) * 0.7f;
                const glm::vec2 lo{static_cast<float>(i % 30) * 0.8f, static_cast<float>(i / 30) * 0.8f + dy};
                broad.Move(ids[i], lo, lo + glm::vec2(1.f, round % 5 == 0 ? 40.f : 1.f)); // wide now and then
            }
            broad.Destroy(ids[static_cast<std::size_t>(round)]);
            ids[static_cast<std::size_t>(round)] = broad.Create({0, 0}, {1, 1}, nullptr);
            int seen = 0;
            broad.Query(ids[300], [&](int) { ++seen; }); // overlapping its neighbours
            EXPECT_GT(seen, 0);
        }
    };
    rounds(); // the tables grow to hold it all
    testing_support::g_allocations = 0;
    testing_support::g_counting = true;
    rounds();
    testing_support::g_counting = false;
    EXPECT_EQ(testing_support::g_allocations, 0);
}

} // namespace
