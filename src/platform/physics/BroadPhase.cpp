/*
 * Files boxes under the grid cells they cover, in buckets kept apart by group; a box over more
 * than kMaxCells cells goes to a flat wide list instead. Proxies and entries live in vectors and
 * refer to each other by index, with -1 ending a chain, and freed slots are reused. Each entry of
 * a filed box sits in two chains, its bucket's and its proxy's. Changes of place or group go
 * through Leave and then Enter, which keep the chains and the entry count in step.
 */
#include "platform/physics/detail/BroadPhase.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Cells far out are clamped, so that their coordinates stay integers; a box out there covers
// many cells at once and goes to the wide list.
constexpr float kCellLimit = 1 << 28;

// Rounds down rather than towards zero, so a point half a cell below the origin falls in cell -1
// and not in cell 0.
std::int32_t CellOf(float v) {
    const float c = std::floor(v / BroadPhase::kCellSize);
    return static_cast<std::int32_t>(std::clamp(c, -kCellLimit, kCellLimit));
}

// An item off the free chain threaded through `link`, or a new one at the end.
template <class T> int Take(std::vector<T>& items, int& freeHead, int T::*link) {
    // Adding an item may move the whole vector, so callers take their references only after this
    // returns.
    if (freeHead < 0) {
        items.emplace_back();
        return static_cast<int>(items.size()) - 1;
    }
    const int id = freeHead;
    freeHead = items[static_cast<std::size_t>(id)].*link;
    return id;
}

} // namespace

BroadPhase::BroadPhase() {
    proxies_.reserve(256);
    entries_.reserve(512);
    buckets_.assign(tableSize_ * kGroups, -1);
    wide_.reserve(16);
}

bool BroadPhase::CellsOf(glm::vec2 lo, glm::vec2 hi, std::int32_t& cx0, std::int32_t& cy0, std::int32_t& cx1, std::int32_t& cy1) {
    cx0 = CellOf(lo.x);
    cy0 = CellOf(lo.y);
    cx1 = CellOf(hi.x);
    cy1 = CellOf(hi.y);
    // Counted in 64 bits: clamped corners can lie 2^29 cells apart on each axis, and the product
    // would overflow 32 bits.
    const std::int64_t cells = (std::int64_t{cx1} - cx0 + 1) * (std::int64_t{cy1} - cy0 + 1);
    return cells <= kMaxCells;
}

int BroadPhase::Create(glm::vec2 lo, glm::vec2 hi, void* user, int group) {
    const int id = Take(proxies_, freeProxy_, &Proxy::nextFree);
    Proxy& p = proxies_[static_cast<std::size_t>(id)];
    // Clears whatever the slot's last user left, its free-chain link included.
    p = Proxy{};
    p.lo = lo;
    p.hi = hi;
    p.user = user;
    p.group = static_cast<std::uint8_t>(std::clamp(group, 0, kGroups - 1));
    p.live = true;
    ++live_;
    Enter(id);
    return id;
}

void BroadPhase::Move(int proxy, glm::vec2 lo, glm::vec2 hi) {
    Proxy& p = proxies_[static_cast<std::size_t>(proxy)];
    p.lo = lo;
    p.hi = hi;
    std::int32_t cx0, cy0, cx1, cy1;
    const bool narrow = CellsOf(lo, hi, cx0, cy0, cx1, cy1);
    // Still in the same cells (the usual case of a box moving a little): nothing else changes.
    if (narrow && p.wideSlot < 0 && cx0 == p.cx0 && cy0 == p.cy0 && cx1 == p.cx1 && cy1 == p.cy1) return;
    // A box that stays wide has no cells to update, and its new corners are already stored.
    if (!narrow && p.wideSlot >= 0) return;
    Leave(proxy);
    Enter(proxy);
}

// The group helps choose the bucket, so a change of group means filing the box anew. Groups out of
// range are clamped to the nearest valid one.
void BroadPhase::SetGroup(int proxy, int group) {
    Proxy& p = proxies_[static_cast<std::size_t>(proxy)];
    const auto g = static_cast<std::uint8_t>(std::clamp(group, 0, kGroups - 1));
    if (p.group == g) return;
    Leave(proxy);
    proxies_[static_cast<std::size_t>(proxy)].group = g;
    Enter(proxy);
}

// The id goes to the head of the free chain, so the next Create hands it out again; callers must
// not keep it.
void BroadPhase::Destroy(int proxy) {
    Leave(proxy);
    Proxy& p = proxies_[static_cast<std::size_t>(proxy)];
    p.live = false;
    p.user = nullptr;
    p.nextFree = freeProxy_;
    freeProxy_ = proxy;
    --live_;
}

void BroadPhase::Enter(int proxy) {
    Proxy& p = proxies_[static_cast<std::size_t>(proxy)];
    std::int32_t cx0, cy0, cx1, cy1;
    if (!CellsOf(p.lo, p.hi, cx0, cy0, cx1, cy1)) {
        // An empty cell range, so that Grow's loops pass over a wide box, which has no entries.
        p.cx0 = p.cy0 = 0;
        p.cx1 = p.cy1 = -1;
        p.wideSlot = static_cast<int>(wide_.size());
        wide_.push_back(proxy);
        return;
    }
    const std::size_t cells = static_cast<std::size_t>(cx1 - cx0 + 1) * static_cast<std::size_t>(cy1 - cy0 + 1);
    // Grow must run before the new range is stored: it walks each live proxy's range in step with
    // its entries, and this box has none yet.
    if (liveEntries_ + cells > tableSize_) Grow();
    p.cx0 = cx0;
    p.cy0 = cy0;
    p.cx1 = cx1;
    p.cy1 = cy1;
    for (std::int32_t cy = cy0; cy <= cy1; ++cy)
        for (std::int32_t cx = cx0; cx <= cx1; ++cx) {
            const int e = Take(entries_, freeEntry_, &Entry::nextOfProxy);
            Entry& entry = entries_[static_cast<std::size_t>(e)];
            entry.proxy = proxy;
            entry.bucket = static_cast<int>(BucketOf(cx, cy, p.group));
            entry.nextOfProxy = proxies_[static_cast<std::size_t>(proxy)].firstEntry;
            proxies_[static_cast<std::size_t>(proxy)].firstEntry = e;
            Link(e);
            ++liveEntries_;
        }
}

void BroadPhase::Link(int e) {
    Entry& entry = entries_[static_cast<std::size_t>(e)];
    int& head = buckets_[static_cast<std::size_t>(entry.bucket)];
    entry.prev = -1;
    entry.next = head;
    if (head >= 0) entries_[static_cast<std::size_t>(head)].prev = e;
    head = e;
}

// Takes a box out of the wide list or out of its buckets, without a search in either case. The
// proxy itself stays live.
void BroadPhase::Leave(int proxy) {
    Proxy& p = proxies_[static_cast<std::size_t>(proxy)];
    if (p.wideSlot >= 0) {
        // The last wide box takes its place.
        const int last = wide_.back();
        wide_[static_cast<std::size_t>(p.wideSlot)] = last;
        proxies_[static_cast<std::size_t>(last)].wideSlot = p.wideSlot;
        wide_.pop_back();
        // Must come last: when the leaving box is itself the last wide one, the slot was just
        // written back to it.
        p.wideSlot = -1;
        return;
    }
    for (int e = p.firstEntry; e >= 0;) {
        Entry& entry = entries_[static_cast<std::size_t>(e)];
        // No predecessor means the entry heads its bucket, so the bucket itself has to point past
        // it.
        if (entry.prev >= 0) entries_[static_cast<std::size_t>(entry.prev)].next = entry.next;
        else buckets_[static_cast<std::size_t>(entry.bucket)] = entry.next;
        if (entry.next >= 0) entries_[static_cast<std::size_t>(entry.next)].prev = entry.prev;
        // Read before the same field is reused as the free-chain link.
        const int next = entry.nextOfProxy;
        entry.proxy = -1;
        entry.nextOfProxy = freeEntry_;
        freeEntry_ = e;
        --liveEntries_;
        e = next;
    }
    p.firstEntry = -1;
    p.cx0 = p.cy0 = 0;
    p.cx1 = p.cy1 = -1;
}

void BroadPhase::Grow() {
    // Doubles until the table holds twice the live entries plus the largest box that is not wide,
    // so the box now entering is sure to fit.
    std::size_t size = tableSize_;
    while (size < 2 * (liveEntries_ + kMaxCells)) size *= 2;
    tableSize_ = size;
    // Emptying the heads is enough, since Link overwrites both bucket links of each entry.
    buckets_.assign(size * kGroups, -1);
    // Every live entry goes into its bucket of the larger table.
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (!p.live) continue;
        int e = p.firstEntry;
        for (std::int32_t cy = p.cy0; cy <= p.cy1; ++cy)
            for (std::int32_t cx = p.cx0; cx <= p.cx1; ++cx) {
                // (The chain holds the cells newest first: the order does not matter here.)
                entries_[static_cast<std::size_t>(e)].bucket = static_cast<int>(BucketOf(cx, cy, p.group));
                Link(e);
                e = entries_[static_cast<std::size_t>(e)].nextOfProxy;
            }
    }
}

// Gives a fresh mark to compare with each proxy's seen. When the counter wraps round to 0, old
// marks are wiped, so none left from long ago can match a new one, and 0 itself is not handed out.
std::uint32_t BroadPhase::NextSeen() {
    if (++seen_ == 0) {
        for (Proxy& p : proxies_) p.seen = 0;
        seen_ = 1;
    }
    return seen_;
}

} // namespace platform
