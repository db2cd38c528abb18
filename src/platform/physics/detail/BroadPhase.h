#pragma once
// The contact search's broadphase: the colliders' enlarged boxes in a hashed grid of square cells.
//
// A box is entered in every cell it covers; the cells hash into a table of buckets, so the world
// has no bounds and empty space costs nothing. Looking around a box visits the buckets of its own
// cells only, so the cost of a look, an insertion or a move depends on how crowded the box's
// surroundings are and not on how many boxes the world holds (a tree's grows with its depth). A box
// that covers more than kMaxCells cells is not entered in the grid: it sits in a short list of wide
// boxes that every look also goes through, and a look around a wide box goes through every box.
//
// Boxes are closed: two boxes that only touch overlap. Proxy ids are small integers, handed out
// again once destroyed. Nothing allocates once the tables have grown to the world's size.
//
// Each proxy is in one of two groups, and a look can be kept to the boxes of one group: each group
// has buckets of its own, so a look around a box in a crowd of the other group's boxes does not
// go through them at all.
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace platform {

class BroadPhase {
public:
    // The game's shapes are a fraction of a unit to a few units across.
    static constexpr float kCellSize = 2.f;
    static constexpr int kMaxCells = 16;

    static constexpr int kGroups = 2;
    static constexpr unsigned kAllGroups = (1u << kGroups) - 1;

    BroadPhase();

    // A new proxy for the box [lo, hi] (finite, lo <= hi), carrying `user`, in group 0 or 1.
    int Create(glm::vec2 lo, glm::vec2 hi, void* user, int group = 0);
    // Moves the proxy into another group (its box stays).
    void SetGroup(int proxy, int group);
    int Group(int proxy) const { return proxies_[static_cast<std::size_t>(proxy)].group; }
    // The proxy's box is now [lo, hi].
    void Move(int proxy, glm::vec2 lo, glm::vec2 hi);
    void Destroy(int proxy);

    void* UserData(int proxy) const { return proxies_[static_cast<std::size_t>(proxy)].user; }
    glm::vec2 Lower(int proxy) const { return proxies_[static_cast<std::size_t>(proxy)].lo; }
    glm::vec2 Upper(int proxy) const { return proxies_[static_cast<std::size_t>(proxy)].hi; }
    bool Overlap(int a, int b) const {
        const Proxy& p = proxies_[static_cast<std::size_t>(a)];
        const Proxy& q = proxies_[static_cast<std::size_t>(b)];
        return p.lo.x <= q.hi.x && q.lo.x <= p.hi.x && p.lo.y <= q.hi.y && q.lo.y <= p.hi.y;
    }
    std::size_t proxyCount() const { return live_; }

    // Calls visit(other) once for every other proxy whose box overlaps the proxy's and whose group
    // is in `groups` (bit g: group g), in no set order.
    template <class Visit> void Query(int proxy, unsigned groups, Visit&& visit);
    template <class Visit> void Query(int proxy, Visit&& visit) { Query(proxy, kAllGroups, std::forward<Visit>(visit)); }

private:
    struct Proxy {
        glm::vec2 lo{0.f}, hi{0.f};
        void* user = nullptr;
        std::int32_t cx0 = 0, cy0 = 0, cx1 = -1, cy1 = -1; // the cells it is entered in (none: wide)
        int firstEntry = -1; // its chain of cell entries
        int wideSlot = -1; // its place in wide_, when wide
        std::uint32_t seen = 0;
        int nextFree = -1;
        std::uint8_t group = 0;
        bool live = false;
    };
    // One proxy in one cell: a link in its bucket's list and in its proxy's chain.
    struct Entry {
        int proxy = -1;
        int bucket = -1;
        int prev = -1, next = -1; // in the bucket
        int nextOfProxy = -1;
    };

    // The cells [cx0, cx1] x [cy0, cy1] the box covers; false when they are more than kMaxCells.
    static bool CellsOf(glm::vec2 lo, glm::vec2 hi, std::int32_t& cx0, std::int32_t& cy0, std::int32_t& cx1, std::int32_t& cy1);
    // The group's half of the buckets holds its cells.
    std::size_t BucketOf(std::int32_t cx, std::int32_t cy, int group) const {
        const std::uint32_t h = static_cast<std::uint32_t>(cx) * 0x9E3779B1u ^ static_cast<std::uint32_t>(cy) * 0x85EBCA77u;
        return static_cast<std::size_t>(group) * tableSize_ + ((h ^ (h >> 15)) & (tableSize_ - 1));
    }
    void Enter(int proxy); // into its cells, or the wide list
    void Leave(int proxy); // out of them
    void Link(int entry); // into its bucket's list
    void Grow(); // more buckets, once the entries outnumber them
    std::uint32_t NextSeen();

    std::vector<Proxy> proxies_;
    std::vector<Entry> entries_;
    std::vector<int> buckets_; // the first entry of each bucket, -1: empty; kGroups tables of tableSize_
    std::size_t tableSize_ = 1024;
    std::vector<int> wide_;
    int freeProxy_ = -1;
    int freeEntry_ = -1;
    std::size_t live_ = 0;
    std::size_t liveEntries_ = 0;
    std::uint32_t seen_ = 0;
};

template <class Visit> void BroadPhase::Query(int proxy, unsigned groups, Visit&& visit) {
    const std::uint32_t seen = NextSeen();
    Proxy& self = proxies_[static_cast<std::size_t>(proxy)];
    self.seen = seen;
    auto look = [&](int other) {
        Proxy& q = proxies_[static_cast<std::size_t>(other)];
        if (q.seen == seen) return;
        q.seen = seen;
        if (Overlap(proxy, other)) visit(other);
    };
    if (self.wideSlot >= 0) {
        // A wide box looks at everything.
        for (std::size_t i = 0; i < proxies_.size(); ++i)
            if (proxies_[i].live && (groups >> proxies_[i].group & 1u)) look(static_cast<int>(i));
        return;
    }
    for (int g = 0; g < kGroups; ++g) {
        if (!(groups >> g & 1u)) continue;
        for (std::int32_t cy = self.cy0; cy <= self.cy1; ++cy)
            for (std::int32_t cx = self.cx0; cx <= self.cx1; ++cx)
                for (int e = buckets_[BucketOf(cx, cy, g)]; e >= 0; e = entries_[static_cast<std::size_t>(e)].next)
                    look(entries_[static_cast<std::size_t>(e)].proxy);
    }
    for (const int w : wide_)
        if (groups >> proxies_[static_cast<std::size_t>(w)].group & 1u) look(w);
}

} // namespace platform
