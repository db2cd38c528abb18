// The template pool: preloading, handing out, periodic take-back, LIFO reuse, DeactivateAll; and
// the periodic spawner on top of it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "library/PeriodicSpawner.h"
#include "library/TemplatePool.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Time.h"
#include "support/EngineFixture.h"

using namespace platform;
using PlenkLibrary::PeriodicSpawner;
using PlenkLibrary::TemplatePool;

namespace {

// Checks how a template pool preloads, hands out and takes back clones, and how a periodic spawner
// draws on such a pool. The fixture builds a template carrying a Block and an owner object; the
// tests put pools on these and move the clock on in quarter-second frames. Blocks are followed
// between `allObjects` (the clones the pool knows), `objects` (those handed out) and the free ones
// counted by FreeCount. The periodic take-back runs inside Get, so a test has to let time pass and
// then call Get to see it.
class Block : public Behaviour {
    ZINTOR_REFLECT(Block)
public:
    bool busy = false; // what a custom free condition looks at
    // Counts activations, so a block that was switched off and on again can be told from one that
    // simply stayed active.
    int enables = 0;
    void OnEnable() override { ++enables; }
};
void Block::DescribeType(TypeBuilder<Block>& t) { t.Base<Behaviour>(); }

// Stands in a template that has no Block, which makes the pool refuse that template.
class NotABlock : public Behaviour {
    ZINTOR_REFLECT(NotABlock)
};
void NotABlock::DescribeType(TypeBuilder<NotABlock>& t) { t.Base<Behaviour>(); }

// The pool, opened up so tests can see what it hands out.
class OpenPool : public TemplatePool<Block> {
public:
    using TemplatePool<Block>::TemplatePool;
    using TemplatePool<Block>::objects;
};

// Quarter-second frames, so scaled time hits 1.0 s exactly after four frames.
class TemplatePoolTest : public testing_support::EngineTest {
protected:
    TemplatePoolTest() : EngineTest(0.25) {}
    void SetUp() override {
        // The base set-up goes first, because the owner is created in its scene.
        EngineTest::SetUp();
        blockTemplate.name = "Block";
        blockTemplate.root.name = "Block";
        blockTemplate.root.Add<Block>();
        owner = &scene().CreateObject("Spawner");
    }
    // Frames until scaled time is `seconds`.
    void RunUntil(float seconds) {
        while (Time::time() < seconds) StepFrames(1);
        // Exact equality makes `seconds` a multiple of the frame step that has not passed yet: 1.1
        // would stop the loop at 1.25 and fail here. A failed ASSERT leaves this helper, not the
        // test that called it.
        ASSERT_EQ(Time::time(), seconds);
    }

    // Pools are given the address of this template. As a fixture member it outlives the pools that
    // are locals of a test body.
    ObjectTemplate blockTemplate;
    SceneObject* owner = nullptr;
};

TEST_F(TemplatePoolTest, PreloadMakesInactiveChildrenOfTheOwner) {
    OpenPool pool(*owner, &blockTemplate, 3);
    ASSERT_EQ(pool.allObjects.size(), 3u);
    EXPECT_EQ(pool.FreeCount(), 3u);
    EXPECT_EQ(owner->transform().children().size(), 3u);
    for (const Ref<Block>& b : pool.allObjects) {
        EXPECT_FALSE(b->gameObject().activeSelf());
        EXPECT_EQ(b->gameObject().transform().parent(), &owner->transform());
    }
    // Zero is a valid count: the pool starts empty and clones on demand. A negative count is
    // refused by the constructor.
    OpenPool empty(*owner, &blockTemplate, 0);
    EXPECT_TRUE(empty.allObjects.empty());
    EXPECT_THROW(OpenPool(*owner, &blockTemplate, -1), std::invalid_argument);
}

// Free objects form a stack. Preloading pushes index 0, then 1, so the first Get pops 1, the
// second pops 0, and the third finds nothing free and appends a clone at index 2.
TEST_F(TemplatePoolTest, GetReusesTheLastFreedObjectOrClonesWhenNoneIsFree) {
    OpenPool pool(*owner, &blockTemplate, 2);
    Block& a = pool.Get();
    EXPECT_EQ(&a, pool.allObjects[1].raw()) << "last pushed, first popped";
    EXPECT_TRUE(a.gameObject().activeSelf());
    Block& b = pool.Get();
    EXPECT_EQ(&b, pool.allObjects[0].raw());
    Block& c = pool.Get();
    EXPECT_EQ(pool.allObjects.size(), 3u);
    EXPECT_EQ(pool.allObjects.back().raw(), &c);
    EXPECT_TRUE(c.gameObject().activeSelf()) << "a new clone keeps its template's state";
    EXPECT_EQ(pool.LastSpawned().raw(), &c);
    // `objects` keeps the order of handing out, here indices 1, 0, 2 of `allObjects`, not the
    // order of creation.
    EXPECT_EQ(pool.objects, (std::vector<Ref<Block>>{Ref<Block>(a), Ref<Block>(b), Ref<Block>(c)}));
}

TEST_F(TemplatePoolTest, ScansOnlyWhenMoreThanOneSecondHasPassed) {
    OpenPool pool(*owner, &blockTemplate, 1);
    Block& first = pool.Get();
    // Switching an object off does not tell the pool anything; it stays listed as handed out until
    // a scan finds it inactive.
    first.gameObject().SetActive(false);

    RunUntil(1.0f); // exactly one second after the (initial) last scan: no scan
    Block& second = pool.Get();
    EXPECT_NE(&second, &first);
    EXPECT_EQ(pool.allObjects.size(), 2u) << "the deactivated object is not reused yet";

    RunUntil(1.25f);
    EXPECT_EQ(&pool.Get(), &first) << "the scan took it back";
    EXPECT_EQ(pool.allObjects.size(), 2u);

    // The scan at 1.25 s sets the next one to after 2.25 s.
    second.gameObject().SetActive(false);
    RunUntil(2.25f);
    // Exactly 1.0 s after the scan at 1.25 s is still too early, so this Get does not see that
    // `second` is inactive and clones a third object.
    pool.Get();
    EXPECT_EQ(pool.allObjects.size(), 3u);
    RunUntil(2.5f);
    EXPECT_EQ(&pool.Get(), &second);
}

TEST_F(TemplatePoolTest, ObjectsFreedByOneScanComeBackInReverseOrder) {
    OpenPool pool(*owner, &blockTemplate, 0);
    Block& a = pool.Get();
    Block& b = pool.Get();
    Block& c = pool.Get();
    a.gameObject().SetActive(false);
    c.gameObject().SetActive(false);
    RunUntil(1.25f);
    // The scan inside this Get frees a, then c; c was pushed last and comes back first.
    EXPECT_EQ(&pool.Get(), &c);
    // No time has passed since the scan in the Get before, so this one just pops what is left on
    // the free stack.
    EXPECT_EQ(&pool.Get(), &a);
    EXPECT_TRUE(b.gameObject().activeSelf()) << "an active object is left alone";
    // The scan removed a and c and left b in place; the two Gets then appended c and a.
    EXPECT_EQ(pool.objects, (std::vector<Ref<Block>>{Ref<Block>(b), Ref<Block>(c), Ref<Block>(a)}));
    EXPECT_EQ(pool.allObjects.size(), 3u);
    EXPECT_EQ(pool.FreeCount(), 0u);
}

// The condition replaces the check for inactive objects, so the scan can meet a free object that
// is still active and must switch it off itself.
TEST_F(TemplatePoolTest, CustomFreeConditionDeactivatesWhatItFrees) {
    OpenPool pool(*owner, &blockTemplate, 2, [](Block& b) { return !b.busy; });
    Block& a = pool.Get();
    Block& b = pool.Get();
    // `busy` starts out false, which this condition reads as free, so without this line the scan
    // would take a back as well.
    a.busy = true;
    b.busy = false;
    // Read after the first Get, whose activation is already in the count; what is added later
    // comes from the reuse alone.
    const int enablesBefore = b.enables;
    RunUntil(1.25f);
    Block& c = pool.Get(); // the scan frees b (deactivating it), then hands it out again
    EXPECT_EQ(&c, &b);
    EXPECT_TRUE(a.gameObject().activeSelf());
    EXPECT_TRUE(b.gameObject().activeSelf());
    EXPECT_EQ(b.enables, enablesBefore + 1) << "deactivated by the scan, activated again by Get";
    EXPECT_THROW(pool.SetObjectFreeCondition(nullptr), std::invalid_argument);
    EXPECT_THROW(OpenPool(*owner, &blockTemplate, 1, nullptr), std::invalid_argument);
}

TEST_F(TemplatePoolTest, DestroyedObjectsAreForgotten) {
    OpenPool pool(*owner, &blockTemplate, 0);
    Block& a = pool.Get();
    Block& b = pool.Get();
    scene().Destroy(a.gameObject());
    RunUntil(1.25f);
    // The scan in this Get drops a from both lists. b is still in use and nothing is free, so a
    // new clone joins it, giving two objects in each list.
    pool.Get();
    EXPECT_EQ(pool.allObjects.size(), 2u);
    EXPECT_EQ(pool.objects.size(), 2u);
    EXPECT_EQ(pool.objects[0].raw(), &b);

    scene().Destroy(b.gameObject());
    // No frame runs after the destruction, yet b is already treated as gone: only the clone from
    // the last Get is left to be freed.
    pool.DeactivateAll();
    EXPECT_EQ(pool.allObjects.size(), 1u);
    EXPECT_EQ(pool.FreeCount(), 1u);
}

TEST_F(TemplatePoolTest, DeactivateAllKeepsTheFreeObjectsAndHandsOutTheLastOneFirst) {
    OpenPool pool(*owner, &blockTemplate, 30);
    std::vector<Block*> out;
    for (int i = 0; i < 5; ++i) out.push_back(&pool.Get());
    pool.DeactivateAll();
    EXPECT_EQ(pool.FreeCount(), 30u) << "25 that were free plus the 5 just deactivated";
    EXPECT_TRUE(pool.objects.empty());
    // The last spawned reference is cleared too, so callers have to test alive() before using it
    // after a DeactivateAll.
    EXPECT_FALSE(pool.LastSpawned().alive());
    for (Block* b : out) EXPECT_FALSE(b->gameObject().activeSelf());

    EXPECT_EQ(&pool.Get(), out.back());
    // With the Get above this makes 30, the number preloaded; a single free object lost by
    // DeactivateAll would force a clone.
    for (int i = 0; i < 29; ++i) pool.Get();
    EXPECT_EQ(pool.allObjects.size(), 30u) << "every object was reusable: no clone was needed";
}

TEST_F(TemplatePoolTest, SizeStaysBoundedOverManyRuns) {
    OpenPool pool(*owner, &blockTemplate, 30);
    for (int run = 0; run < 200; ++run) {
        // Gives 3 for run 0, 10 for run 1 and 6 for run 4 (28 % 25 = 3). The largest value is 3 +
        // 24 = 27, so the preloaded objects suffice.
        const int used = 3 + (run * 7) % 25; // runs use different numbers of blocks, never more than 30
        for (int i = 0; i < used; ++i) pool.Get();
        pool.DeactivateAll();
        // 200 frames make 50 s, so the periodic scan comes due many times between the runs as
        // well.
        StepFrames(1);
    }
    EXPECT_EQ(pool.allObjects.size(), 30u);
    EXPECT_EQ(owner->transform().children().size(), 30u);
    EXPECT_EQ(pool.FreeCount(), 30u);
}

TEST_F(TemplatePoolTest, ATemplateWithoutTheScriptIsAClearErrorAndLeavesNothingBehind) {
    ObjectTemplate wrong;
    wrong.name = "Wrong";
    wrong.root.Add<NotABlock>();
    try {
        OpenPool pool(*owner, &wrong, 1);
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("Wrong"), std::string::npos) << e.what();
    }
    // The children are counted after a full frame, which leaves room for a removal that is
    // completed during the frame.
    StepFrames(1);
    EXPECT_TRUE(owner->transform().children().empty());
    // A null template is accepted on construction; the error comes when an object is asked for.
    OpenPool none(*owner, nullptr);
    EXPECT_THROW(none.Get(), std::logic_error);
}

// ---- periodic spawner ---------------------------------------------------------------------------
class BlockRain : public PeriodicSpawner<Block> {
    ZINTOR_REFLECT(BlockRain)
public:
    // Optional because the pool needs the game object and the template, which are at hand in
    // OnCreate but not when the component is constructed.
    std::optional<OpenPool> pool;
    // Filled in step with `spawned`: entry i is the block that came before spawned[i], and is dead
    // for i = 0.
    std::vector<Ref<Block>> previous;
    std::vector<Ref<Block>> spawned;
    void OnCreate() override {
        pool.emplace(gameObject(), templateObject, 2);
        // The spawner gets the address of the pool inside the optional, so the pool must not be
        // replaced while the spawner uses it.
        SetSpawner(&*pool);
    }
    // Has to be set before OnCreate runs, since the pool is built from it there.
    const ObjectTemplate* templateObject = nullptr;

protected:
    float SpawnPeriod() const override { return 0.5f; }
    // Runs once the new block has been taken, so LastSpawned is already the new one and `before`
    // is the one it follows.
    void OnSpawn(Ref<Block> before) override {
        previous.push_back(before);
        spawned.push_back(pool->LastSpawned());
    }
};
void BlockRain::DescribeType(TypeBuilder<BlockRain>& t) { t.Base<PeriodicSpawner<Block>>(); }

TEST_F(TemplatePoolTest, PeriodicSpawnerPassesThePreviousObject) {
    // The template reaches the component before its creation hook through a scene object that is
    // inactive while the component is added.
    SceneObject& holder = scene().CreateObject("Rain");
    holder.SetActive(false);
    BlockRain& rain = holder.AddComponent<BlockRain>();
    rain.templateObject = &blockTemplate;
    holder.SetActive(true);
    ASSERT_TRUE(rain.pool.has_value());

    rain.Begin();
    StepFrames(1);
    EXPECT_TRUE(rain.spawned.empty()) << "the first object comes when the period has run out";
    // Counted from Begin, the frames end at 0.25, 0.5 and 0.75 s, and the block comes at 0.5 s.
    // The next period runs to 1.0 s, inside the second half-second step, which ends at 1.25 s.
    StepSeconds(0.5);
    ASSERT_EQ(rain.spawned.size(), 1u);
    EXPECT_FALSE(rain.previous[0].alive()) << "nothing before the first";
    StepSeconds(0.5);
    ASSERT_EQ(rain.spawned.size(), 2u);
    EXPECT_EQ(rain.previous[1], rain.spawned[0]);

    rain.End();
    // End puts both blocks back, so the two preloaded objects are free again.
    EXPECT_EQ(rain.pool->FreeCount(), 2u);
    for (const Ref<Block>& b : rain.spawned) EXPECT_FALSE(b->gameObject().activeSelf());
    StepSeconds(2.0);
    EXPECT_EQ(rain.spawned.size(), 2u) << "no spawning after End";
}

// Clones are made at the world origin with no rotation, under the owner, whatever pose the template
// and the owner have; a new clone keeps its template's active state (only reused ones are
// activated).
TEST_F(TemplatePoolTest, NewClonesStandAtTheOriginWithTheirTemplatesActiveState) {
    struct Case {
        bool templateActive;
        bool preload;
    };
    // Template and owner both get a pose away from the origin, so a clone that took over either
    // one would fail the checks below.
    blockTemplate.root.position = glm::vec3(3.f, 4.f, 0.f);
    blockTemplate.root.rotation = glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 0.f, 1.f));
    owner->transform().SetPosition(glm::vec3(1.f, 2.f, 0.f));
    for (const Case& c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "active " << c.templateActive << ", preloaded " << c.preload);
        blockTemplate.root.active = c.templateActive;
        // With one preloaded object Get reuses it; with none it has to clone. This selects the
        // path under test.
        OpenPool pool(*owner, &blockTemplate, c.preload ? 1 : 0);
        Block& b = pool.Get();
        const glm::vec3 p = b.transform().position();
        EXPECT_NEAR(p.x, 0.f, 1e-6f);
        EXPECT_NEAR(p.y, 0.f, 1e-6f);
        EXPECT_NEAR(p.z, 0.f, 1e-6f);
        const glm::quat q = b.transform().rotation();
        // A quaternion and its negative are the same rotation, so no rotation can show as w = 1 or
        // w = -1.
        EXPECT_NEAR(std::fabs(q.w), 1.f, 1e-6f) << "no rotation";
        EXPECT_EQ(&b.transform().parent()->gameObject(), owner);
        EXPECT_EQ(b.gameObject().activeSelf(), c.preload || c.templateActive)
            << "a reused clone is activated, a new one is as its template";
        pool.DeactivateAll();
    }
}

// The next period starts when an object is taken, in the frame that notices the expiry, not at the
// moment the period ran out: with 0.3 s frames and a 0.5 s period, one object every two frames.
TEST_F(TemplatePoolTest, PeriodicSpawnerCountsEachPeriodFromItsSpawn) {
    SetFrameStep(0.3);
    SceneObject& holder = scene().CreateObject("Rain");
    holder.SetActive(false);
    BlockRain& rain = holder.AddComponent<BlockRain>();
    rain.templateObject = &blockTemplate;
    holder.SetActive(true);
    const double begun = Time::timeD();
    rain.Begin();
    std::vector<int> spawnFrames;
    for (int frame = 1; frame <= 12; ++frame) {
        const std::size_t before = rain.spawned.size();
        StepFrames(1);
        if (rain.spawned.size() > before) spawnFrames.push_back(frame);
    }
    // Frame 1 ends at 0.3 s, too early; frame 2 at 0.6 s spawns and starts the next period there,
    // which frame 4 meets at 1.2 s. Periods laid end to end from Begin would have one due at 2.0
    // s, which would put a spawn in frame 7.
    EXPECT_EQ(spawnFrames, (std::vector<int>{2, 4, 6, 8, 10, 12})) << "begun at " << begun;
}

} // namespace
