// Counts heap calls frame by frame over a seeded autoplay run of the real scene (headless), from
// its first frame on (the scene's load is not counted), and prints them by kind of frame:
//   alloc_probe [frames] [seed] [list]
//   frames N  max-any A  max-plain B  max-cut C  max-near-miss D  max-death E  total T ... other-threads O
// "plain" frames are frames of play with no cut, no near miss and no death in them; frames outside
// a run (menus, the end of a run) count only in "max-any". The tests' counter is compiled into this
// program alone: it counts malloc, calloc, realloc and the aligned allocations (operator new ends
// in malloc) on the frame thread; "other-threads" are the calls other threads made meanwhile. With
// "list", every frame that allocated is also named on stderr with its count and kind.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "BenchSession.h"
#include "game/Zintor.h"
#include "gameplay/Saw.h"
#include "player/PlayerAccount.h"
#include "support/AllocationCounter.h"

namespace {
// The frame being played, for a debugger's conditional breakpoint on malloc.
volatile long g_frame = 0;
} // namespace

namespace {

struct Tally {
    long frames = 0, maxAny = 0, maxPlain = 0, maxCut = 0, maxNear = 0, maxDeath = 0, total = 0;
    long plainFrames = 0, cutFrames = 0, nearFrames = 0, deathFrames = 0;
    bool list = false; // every frame that allocated, on stderr
};

// Last in the frame: the allocations since the previous frame's end are this frame's.
class Probe final : public platform::Subsystem {
public:
    explicit Probe(Tally& t) : t_(t) {}
    const char* name() const override { return "allocation probe"; }
    void FrameEnd(platform::Scene&) override {
        const long n = testing_support::g_allocations - mark_;
        Zintor* z = Zintor::Instance();
        Saw* saw = z ? z->saw.tryGet() : nullptr;
        const int score = Game::Players()[0].Score();
        const int near = saw ? saw->ConsecutiveNearMisses() : 0;
        const bool alive = saw && !saw->Dead();
        const bool cut = alive && score > score_;
        const bool nearMiss = alive && near > near_;
        const bool death = wasAlive_ && !alive;
        ++t_.frames;
        t_.total += n;
        if (n > t_.maxAny) t_.maxAny = n;
        if (cut) {
            ++t_.cutFrames;
            if (n > t_.maxCut) t_.maxCut = n;
        }
        if (nearMiss) {
            ++t_.nearFrames;
            if (n > t_.maxNear) t_.maxNear = n;
        }
        if (death) {
            ++t_.deathFrames;
            if (n > t_.maxDeath) t_.maxDeath = n;
        }
        // A plain frame of play: the saw was alive through it and nothing happened.
        if (alive && wasAlive_ && !cut && !nearMiss && Game::Stage() == GameStage::InGame) {
            ++t_.plainFrames;
            if (n > t_.maxPlain) t_.maxPlain = n;
        }
        if (t_.list && n > 0)
            std::fprintf(stderr, "frame %ld allocations %ld%s%s%s stage %d\n", t_.frames - 1, n, cut ? " cut" : "",
                         nearMiss ? " near-miss" : "", death ? " death" : "", static_cast<int>(Game::Stage()));
        score_ = score;
        near_ = near;
        wasAlive_ = alive;
        mark_ = testing_support::g_allocations;
        g_frame = t_.frames;
    }

private:
    Tally& t_;
    long mark_ = 0;
    int score_ = 0, near_ = 0;
    bool wasAlive_ = false;
};

} // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 36000;
    const long seed = argc > 2 ? std::atol(argv[2]) : 1;
    Tally t;
    t.list = argc > 3 && std::string_view(argv[3]) == "list";
    {
        bench::Session session(static_cast<std::uint64_t>(seed), true, new Probe(t));
        testing_support::g_counting = true;
        session.Frames(frames);
        testing_support::g_counting = false;
    }
    std::printf("frames %ld max-any %ld max-plain %ld max-cut %ld max-near-miss %ld max-death %ld total %ld "
                "plain-frames %ld cut-frames %ld near-miss-frames %ld death-frames %ld other-threads %ld\n",
                t.frames, t.maxAny, t.maxPlain, t.maxCut, t.maxNear, t.maxDeath, t.total, t.plainFrames, t.cutFrames,
                t.nearFrames, t.deathFrames, testing_support::g_otherThreadAllocations.load());
    return 0;
}
