#include "platform/routine/RoutineScheduler.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace platform {

// ---- routine frame pool ------------------------------------------------------------------------
namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64; // frames up to 4 KiB are pooled
struct FreeNode {
    FreeNode* next;
};
FreeNode* g_freeFrames[kClasses] = {};

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

void PushFree(std::size_t c, void* frame) {
    auto* n = static_cast<FreeNode*>(frame);
    n->next = g_freeFrames[c];
    g_freeFrames[c] = n;
}

// The pool starts with a few frames of every common size, so that the first routines of a kind
// to run at once (a death's chain, the end of the first run) allocate nothing.
constexpr std::size_t kWarmClasses = 16; // frames up to 1 KiB
constexpr int kWarmFrames = 8;
void WarmFramePool() {
    static const bool warmed = [] {
        for (std::size_t c = 1; c <= kWarmClasses; ++c) {
            for (int i = 0; i < kWarmFrames; ++i) PushFree(c, ::operator new(c* kGranule));
        }
        return true;
    }();
    (void)warmed;
}

// Records made at the first routine, for as many routines at once as the game runs.
constexpr std::size_t kWarmRecords = 64;
} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c < kClasses) {
        if (FreeNode* n = g_freeFrames[c]) {
            g_freeFrames[c] = n->next;
            return n;
        }
        return ::operator new(c* kGranule);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c < kClasses) {
        PushFree(c, p);
        return;
    }
    ::operator delete(p);
}

// ---- waits ---------------------------------------------------------------------------------------
namespace {
struct PassGuard {
    int& depth;
    explicit PassGuard(int& d) : depth(d) { ++depth; }
    ~PassGuard() { --depth; }
};
RoutineRecord& RecordOf(Routine::Handle h) { return *h.promise().record; }
} // namespace

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& r = RecordOf(h);
    r.wait = WaitKind::NextFrame;
    r.since = Time::frameCount();
}
void WaitForSeconds::await_suspend(Routine::Handle h) const {
    auto& r = RecordOf(h);
    r.wait = WaitKind::Seconds;
    r.since = Time::frameCount();
    r.until = Time::timeD() + seconds;
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    auto& r = RecordOf(h);
    r.wait = WaitKind::Realtime;
    r.since = Time::frameCount();
    r.until = Time::unscaledTimeD() + seconds;
}
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    auto& r = RecordOf(h);
    r.wait = WaitKind::EndOfFrame;
    r.since = Time::frameCount();
}
void WaitForPhysicsStep::await_suspend(Routine::Handle h) const {
    auto& r = RecordOf(h);
    r.wait = WaitKind::PhysicsStep;
    r.since = Time::physicsStepCount();
}
void WaitUntil::await_suspend(Routine::Handle h) {
    auto& r = RecordOf(h);
    r.wait = WaitKind::Until;
    r.since = Time::frameCount();
    r.predicate = std::move(predicate);
}
void WaitWhile::await_suspend(Routine::Handle h) {
    auto& r = RecordOf(h);
    r.wait = WaitKind::While;
    r.since = Time::frameCount();
    r.predicate = std::move(predicate);
}
void RoutineAwaiter::await_suspend(Routine::Handle h) const {
    auto& r = RecordOf(h);
    r.wait = WaitKind::Routine;
    r.awaited = handle.record_;
    r.awaitedGeneration = handle.generation_;
}

bool RoutineHandle::IsRunning() const { return record_ && record_->active && record_->generation == generation_; }

// ---- scheduler ------------------------------------------------------------------------------------
RoutineScheduler::RoutineScheduler() {
    records_.reserve(kWarmRecords);
    active_.reserve(kWarmRecords);
    free_.reserve(kWarmRecords);
    WarmFramePool();
}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineRecord* RoutineScheduler::Acquire() {
    if (free_.empty() && records_.size() < kWarmRecords) {
        // The first routine makes the records for as many as the game runs at once (a scene that
        // runs none, such as a template's trial build, makes none).
        const std::size_t first = records_.size();
        while (records_.size() < kWarmRecords) MakeRecord();
        // Taken from the back: the first made is the first used.
        for (std::size_t i = records_.size(); i > first; --i) free_.push_back(records_[i - 1].get());
    }
    if (!free_.empty()) {
        RoutineRecord* r = free_.back();
        free_.pop_back();
        return r;
    }
    return MakeRecord();
}

RoutineRecord* RoutineScheduler::MakeRecord() {
    records_.push_back(std::make_unique<RoutineRecord>());
    records_.back()->scheduler = this;
    return records_.back().get();
}

RoutineHandle RoutineScheduler::Start(Component& host, Routine routine) {
    if (!routine.valid()) throw std::invalid_argument("StartRoutine needs a routine that has not been started");
    RoutineRecord* r = Acquire();
    r->coro = routine.Release();
    r->coro.promise().record = r;
    r->host = &host;
    r->active = true;
    r->running = false;
    r->stopRequested = false;
    r->wait = WaitKind::None;
    r->awaited = nullptr;
    active_.push_back(r);
    RoutineHandle handle(r, r->generation);
    // A routine cannot run on an object that is not active, nor on a host being destroyed: it ends at once.
    if (host.destructionBegun() || !host.gameObject().IsAlive() || !host.IsAlive() || !host.gameObject().activeInHierarchy()) {
        Finish(r);
        return handle;
    }
    Resume(r);
    return handle;
}

void RoutineScheduler::Resume(RoutineRecord* r) {
    r->wait = WaitKind::None;
    r->predicate = nullptr;
    r->running = true;
    r->coro.resume();
    r->running = false;
    std::exception_ptr error = r->coro.promise().exception;
    if (r->coro.done() || r->stopRequested) {
        Finish(r);
    }
    if (error) std::rethrow_exception(error);
}

void RoutineScheduler::Finish(RoutineRecord* r) {
    if (!r->active) return;
    if (r->running) { // stopping itself from inside its own step: finish once the step returns
        r->stopRequested = true;
        return;
    }
    r->active = false;
    ++r->generation;
    if (r->coro) {
        r->coro.destroy();
        r->coro = nullptr;
    }
    r->predicate = nullptr;
    r->host = nullptr;
    r->wait = WaitKind::None;
    needsCompact_ = true; // back to the free list once it is off the active list
    const std::uint32_t finishedGen = r->generation - 1;
    // Waiters resume in the same pass.
    {
        PassGuard guard(passDepth_);
        for (std::size_t i = 0; i < active_.size(); ++i) {
            RoutineRecord* w = active_[i];
            if (w->active && !w->running && w->wait == WaitKind::Routine && w->awaited == r && w->awaitedGeneration == finishedGen) {
                w->awaited = nullptr;
                Resume(w);
            }
        }
    }
    if (passDepth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    // A finished record is reused only after it has left the active list, so it is never listed twice.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        RoutineRecord* r = active_[i];
        if (r->active) active_[kept++] = r;
        else free_.push_back(r);
    }
    active_.resize(kept);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (handle.IsRunning()) Finish(handle.record_);
}

void RoutineScheduler::StopAll(const Component& host) {
    {
        PassGuard guard(passDepth_);
        // Only the routines running when the stop began: a waiter resumed by one of them may start
        // a new routine on the same host, which keeps running.
        const std::size_t n = active_.size();
        for (std::size_t i = 0; i < n && i < active_.size(); ++i) {
            RoutineRecord* r = active_[i];
            if (r->active && r->host == &host) Finish(r);
        }
    }
    if (passDepth_ == 0) Compact();
}

void RoutineScheduler::StopEverything() {
    for (RoutineRecord* r : active_) {
        if (!r->active) continue;
        r->active = false;
        ++r->generation;
        if (r->coro) r->coro.destroy();
        r->coro = nullptr;
        r->predicate = nullptr;
        r->host = nullptr;
    }
    for (RoutineRecord* r : active_) free_.push_back(r);
    active_.clear();
    needsCompact_ = false;
}

template <class Pred> void RoutineScheduler::ResumeWhere(Pred ready) {
    {
        PassGuard guard(passDepth_);
        const std::size_t n = active_.size(); // routines started during the pass wait for the next one
        for (std::size_t i = 0; i < n && i < active_.size(); ++i) {
            RoutineRecord* r = active_[i];
            if (!r->active || r->running) continue;
            if (ready(*r)) Resume(r);
        }
    }
    if (passDepth_ == 0) Compact();
}

void RoutineScheduler::ResumeAfterPhysicsStep() {
    const std::uint64_t step = Time::physicsStepCount();
    ResumeWhere([step](const RoutineRecord& r) { return r.wait == WaitKind::PhysicsStep && step > r.since; });
}

void RoutineScheduler::ResumeFrame() {
    const std::uint64_t frame = Time::frameCount();
    const double t = Time::timeD();
    const double ut = Time::unscaledTimeD();
    ResumeWhere([&](RoutineRecord& r) {
        switch (r.wait) {
        case WaitKind::NextFrame: return frame > r.since;
        case WaitKind::Seconds: return frame > r.since && t >= r.until;
        case WaitKind::Realtime: return frame > r.since && ut >= r.until;
        case WaitKind::Until: return frame > r.since && r.predicate && r.predicate();
        case WaitKind::While: return frame > r.since && r.predicate && !r.predicate();
        case WaitKind::Routine: return r.awaited == nullptr || !r.awaited->active || r.awaited->generation != r.awaitedGeneration;
        default: return false;
        }
    });
}

void RoutineScheduler::ResumeEndOfFrame() {
    ResumeWhere([](const RoutineRecord& r) { return r.wait == WaitKind::EndOfFrame; });
}

std::size_t RoutineScheduler::runningCount() const {
    std::size_t n = 0;
    for (RoutineRecord* r : active_) n += r->active ? 1 : 0;
    return n;
}

} // namespace platform
