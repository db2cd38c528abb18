// Popups: set up at their first step (size measured, lifetime started), a 0.2 s bounce of the
// scale, per-frame jump and fall, a fade over the last 0.2 s, and back to the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "effects/EffectsTypes.h"
#include "effects/WaftSprite2D.h"
#include "effects/WaftText2D.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/AssetDatabase.h"
#include "support/EngineFixture.h"

using platform::Color;
using platform::ObjectTemplate;
using platform::SpriteDrawMode;
using platform::SpriteRenderer;

namespace {

// Fixture for popup tests. A test makes a template, puts a manager over it, asks for popups
// through the manager class's static functions and then steps frames. A requested popup is active
// at once but is not set up until the next frame, so size, lifetime and movement can only be
// checked after a first StepFrames(1).
class WaftTest : public testing_support::EngineTest {
protected:
    // The override hides the base version, so that one is called explicitly, and first. The render
    // and popup types are registered after it, before a test builds templates from them.
    void SetUp() override {
        EngineTest::SetUp();
        platform::AssetDatabase::Get().SetRoot(platform::AssetDatabase::DefaultRoot());
        platform::RegisterRenderTypes();
        RegisterEffectsTypes();
    }
    // A sprite popup drawn nine-sliced at `size`: its bounds are exactly that size.
    const ObjectTemplate& SpriteTemplate(glm::vec2 size) {
        ObjectTemplate& t = templates.emplace_back();
        t.name = "SpritePopup";
        t.root.name = "SpritePopup";
        t.root.Add<SpriteRenderer>().Set("drawMode", SpriteDrawMode::Sliced).Set("size", size);
        t.root.Add<WaftSpriteEntity2D>();
        return t;
    }
    // The label gets no settings here because text, colour and font size all arrive with each
    // request.
    const ObjectTemplate& TextTemplate() {
        ObjectTemplate& t = templates.emplace_back();
        t.name = "TextPopup";
        t.root.name = "TextPopup";
        t.root.Add<platform::TextLabel>();
        t.root.Add<WaftTextEntity2D>();
        return t;
    }
    // A manager set up as the scene does: its fields written before its creation hook runs.
    template <class M> M& Manager(const ObjectTemplate& t, int expectedCount) {
        platform::SceneObject& o = scene().CreateObject("Popups");
        // Switching the object off first holds back the creation hook that AddComponent would
        // otherwise run at once, with the template and count still unset. Switching it on again
        // runs the hook with both in place.
        o.SetActive(false);
        M& m = o.AddComponent<M>();
        m.templateObject = &t;
        m.expectedCount = expectedCount;
        o.SetActive(true);
        return m;
    }

    // Managers keep a pointer to their template. A deque leaves references to its elements valid
    // when emplace_back adds more, which a vector would not, and as a fixture member it outlives
    // the managers a test restarts.
    std::deque<ObjectTemplate> templates;
};

// The second manager asks for 5 popups on purpose: a count still at 3 afterwards shows that the
// refused one added nothing to the first one's pool.
TEST_F(WaftTest, TheManagerPreloadsInactivePopupsUnderItselfAndASecondOneIsRefused) {
    auto& manager = Manager<WaftSprite2D>(SpriteTemplate({1.f, 1.f}), 3);
    ASSERT_NE(manager.wafts, nullptr);
    ASSERT_EQ(manager.wafts->allObjects.size(), 3u);
    for (const auto& waft : manager.wafts->allObjects) {
        EXPECT_FALSE(waft->gameObject().activeSelf());
        EXPECT_EQ(waft->transform().parent(), &manager.transform());
        EXPECT_FALSE(waft->IsSetup());
    }
    EXPECT_EQ(WaftSprite2D::Instance(), &manager);

    auto& second = Manager<WaftSprite2D>(SpriteTemplate({1.f, 1.f}), 5);
    EXPECT_FALSE(second.IsAlive()) << "refused and destroyed";
    EXPECT_EQ(WaftSprite2D::Instance(), &manager);
    EXPECT_EQ(manager.wafts->allObjects.size(), 3u);
}

TEST_F(WaftTest, TheLifetimeIsOneAndAHalfSecondsPerUnitOfSizeWithinAFifthAndOneSecond) {
    // 1/64 has an exact binary form, so the summed times hit 0.375, 0.75 and 1 s exactly and
    // rounding cannot move an expiry by a frame.
    SetFrameStep(1.0 / 64.0); // exact frame times
    // A box of height 0 has a diagonal equal to its width, so the scale passed to JumpAndFall is
    // itself the measured size.
    Manager<WaftSprite2D>(SpriteTemplate({1.f, 0.f}), 8);
    struct Case {
        float diagonal, lifetime;
        int frames; // frames after the set-up frame until it is deactivated
    };
    const std::vector<Case> cases = {{0.1f, 0.2f, 13}, {0.25f, 0.375f, 24}, {0.5f, 0.75f, 48}, {1.f, 1.f, 64}, {3.f, 1.f, 64}};
    std::vector<WaftSpriteEntity2D*> wafts;
    for (const Case& c : cases) wafts.push_back(&WaftSprite2D::JumpAndFall(nullptr, c.diagonal, glm::vec3(0.f)));
    StepFrames(1); // set-up
    // -1 means still alive. The loop records just the first inactive frame, and its 70 frames
    // outlast the longest lifetime of 64.
    std::vector<int> lived(cases.size(), -1);
    for (int frame = 1; frame <= 70; ++frame) {
        StepFrames(1);
        for (std::size_t i = 0; i < cases.size(); ++i)
            if (lived[i] < 0 && !wafts[i]->gameObject().activeSelf()) lived[i] = frame;
    }
    // Size and lifetime can still be read here, after expiry, because returning a popup leaves
    // both values in place.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(wafts[i]->MeshSize(), cases[i].diagonal, 1e-6f);
        EXPECT_NEAR(wafts[i]->Time(), cases[i].lifetime, 1e-6f) << "size " << cases[i].diagonal;
        EXPECT_EQ(lived[i], cases[i].frames) << "size " << cases[i].diagonal;
    }
}

TEST_F(WaftTest, ABouncePopupKeepsItsPlaceAndItsScaleFollowsTheBounceTimeline) {
    auto& manager = Manager<WaftText2D>(TextTemplate(), 2);
    const glm::vec3 at(1.f, 2.f, 0.f);
    WaftTextEntity2D& waft = WaftText2D::Bounce("X", Color::Red(), at, 8.f);
    platform::TextLabel& label = *waft.TextVisual();
    EXPECT_TRUE(waft.gameObject().activeSelf());
    EXPECT_EQ(label.text(), "X");
    EXPECT_EQ(label.fontSize(), 8.f);
    EXPECT_EQ(label.color(), Color::Red());
    EXPECT_FALSE(waft.IsSetup()) << "set up by the manager's next step";

    StepFrames(1); // the set-up frame: elapsed 0
    ASSERT_TRUE(waft.IsSetup());
    // A popup with the shortest lifetime, 0.2 s, would expire just as the bounce ends, so the
    // samples below need a longer one.
    EXPECT_GT(waft.Time(), 0.2f);
    EXPECT_NEAR(waft.transform().localScale().x, 0.875f, 1e-5f) << "at set-up";
    struct Case {
        int frame; // at 60 frames per second
        float scale;
        const char* when;
    };
    int frame = 0;
    for (const Case c :
         {Case{4, 1.375f, "1/15 s"}, Case{8, 1.f, "2/15 s"}, Case{12, 0.875f, "0.2 s"}, Case{20, 0.875f, "after the bounce"}}) {
        // Case frames count from set-up, so each pass steps only the difference: 4, 4, 4, then 8.
        StepFrames(c.frame - frame);
        frame = c.frame;
        EXPECT_NEAR(waft.transform().localScale().x, c.scale, 1e-4f) << c.when;
        EXPECT_EQ(waft.transform().localScale().x, waft.transform().localScale().y);
        EXPECT_EQ(waft.transform().position(), at) << c.when;
    }
    EXPECT_EQ(manager.wafts->allObjects.size(), 2u);
}

// Jump and fall move by a fixed amount per frame, not per second, so the turning point is the same
// frame at 60 and at 20 frames per second.
TEST_F(WaftTest, AJumpRisesForNineFramesAndThenTheFallWinsWhateverTheFrameRate) {
    for (const double step : {1.0 / 60.0, 1.0 / 20.0}) {
        SetFrameStep(step);
        Manager<WaftSprite2D>(SpriteTemplate({1.f, 1.f}), 1);
        // Jump draws a 0.6 × 0.6 box with a diagonal of about 0.85, so the lifetime is capped at 1
        // s. At 20 frames per second the last of the 14 steps is at 0.65 s, so the popup is still
        // alive.
        WaftSpriteEntity2D& waft = WaftSprite2D::Jump(nullptr, 0.6f, glm::vec3(0.f));
        waft.Fall(glm::vec3(0.f, -1.f, 0.f));
        float last = waft.transform().position().y;
        // Step 0 is the set-up frame, and the popup already moves in it. Steps 0 to 8 rise, 9 to
        // 13 fall.
        for (int k = 0; k < 14; ++k) {
            StepFrames(1);
            const float y = waft.transform().position().y;
            if (k <= 8) EXPECT_GT(y, last) << "frame " << k << " at step " << step;
            else EXPECT_LT(y, last) << "frame " << k << " at step " << step;
            last = y;
        }
        // The next pass needs a new engine, since a second manager in this one would be refused.
        // After the last pass the fresh engine is the one that gtest's own TearDown ends.
        EngineTest::TearDown();
        EngineTest::SetUp();
        platform::RegisterRenderTypes();
    }
}

// A popup of a paused game (time scale 0) stands still, and then goes on as if the paused
// frames had not been: the same path, scale and fade, frame for frame.
TEST_F(WaftTest, APausedPopupWaitsAndThenGoesOnWhereItStopped) {
    struct Still {
        glm::vec3 position, scale;
        float alpha;
        bool operator==(const Still&) const = default;
    };
    std::vector<Still> paths[2];
    // -1 never equals k, so that pass runs without a pause and fills paths[0]. The other stops
    // before step 4, at 0.05 s, in the middle of the bounce.
    for (const int pauseAt : {-1, 4}) {
        Manager<WaftSprite2D>(SpriteTemplate({0.5f, 0.5f}), 1);
        WaftSpriteEntity2D& waft = WaftSprite2D::Jump(nullptr, 1.f, glm::vec3(0.f));
        waft.Fall(glm::vec3(0.5f, -1.f, 0.f));
        waft.Bounce();
        auto& path = paths[pauseAt < 0 ? 0 : 1];
        const auto now = [&] {
            return Still{waft.transform().position(), waft.transform().localScale(), waft.SpriteVisual()->color().a};
        };
        for (int k = 0; k < 40 && waft.gameObject().activeSelf(); ++k) {
            if (k == pauseAt) {
                const Still at = now();
                platform::Time::SetTimeScale(0.f);
                for (int i = 0; i < 30; ++i) {
                    StepFrames(1);
                    ASSERT_EQ(now(), at) << "paused frame " << i;
                }
                platform::Time::SetTimeScale(1.f);
            }
            StepFrames(1);
            // Paused frames are checked above but not recorded, so both paths hold running frames
            // only and can be compared index by index.
            path.push_back(now());
        }
        EngineTest::TearDown();
        EngineTest::SetUp();
        platform::RegisterRenderTypes();
    }
    // Without this, two empty paths would compare equal and prove nothing.
    ASSERT_GT(paths[0].size(), 10u);
    EXPECT_EQ(paths[1], paths[0]);
}

// Before set-up a request only stores its direction, because the step length depends on a size not
// yet measured. After set-up, Jump writes the movement at once.
TEST_F(WaftTest, RequestsBeforeSetUpKeepTheLastDirectionAndAJumpAfterItReplacesTheOneInProgress) {
    Manager<WaftSprite2D>(SpriteTemplate({1.f, 1.f}), 1);
    WaftSpriteEntity2D& waft = WaftSprite2D::Jump(nullptr, 1.f, glm::vec3(0.f)); // asks for (0, 1, 0)
    waft.Jump(glm::vec3(2.f, 0.f, 0.f));
    StepFrames(1);
    const float size = waft.MeshSize(); // the (1, 1) box: its diagonal
    EXPECT_NEAR(size, std::sqrt(2.f), 1e-5f);
    // The direction (2, 0, 0) is normalised, and the first step is 0.125 × size, here about 0.177.
    // A leftover of the first request would show in y.
    EXPECT_NEAR(waft.transform().position().x, 0.125f * size, 1e-5f) << "only the last request counts";
    EXPECT_EQ(waft.transform().position().y, 0.f);

    waft.Jump(glm::vec3(0.f, 3.f, 0.f));
    EXPECT_EQ(waft.movementDiminishing, glm::vec3(0.f, 0.125f * size, 0.f)) << "replaced, normalised";
    // A zero vector has no length to divide by, so it must give zero movement and not NaN.
    waft.Jump(glm::vec3(0.f));
    EXPECT_EQ(waft.movementDiminishing, glm::vec3(0.f)) << "no direction, no jump";
}

// Alpha is the time left divided by 0.2 s. The 0.75 s life is 48 frames and the fade starts at
// 0.55 s, or frame 35.2, so frame 35 is still opaque. Frame 36 has 0.1875 s left, giving 0.9375,
// and frame 47 has 1/64 s left, giving 0.078125.
TEST_F(WaftTest, AlphaFallsOverTheLastFifthOfASecondAndAnExpiredPopupIsResetUntouched) {
    SetFrameStep(1.0 / 64.0);
    auto& manager = Manager<WaftSprite2D>(SpriteTemplate({0.5f, 0.f}), 1);
    WaftSpriteEntity2D& waft = WaftSprite2D::JumpAndFall(nullptr, 1.f, glm::vec3(0.f)); // lives 0.75 s
    SpriteRenderer& renderer = *waft.SpriteVisual();
    renderer.SetColor(Color(0.2f, 0.4f, 0.6f, 1.f));
    StepFrames(1);
    for (int k = 1; k <= 35; ++k) {
        StepFrames(1);
        ASSERT_EQ(renderer.color().a, 1.f) << "frame " << k;
    }
    struct Case {
        int frame;
        float alpha;
    };
    int frame = 35;
    for (const Case c : {Case{36, 0.9375f}, Case{44, 0.3125f}, Case{47, 0.078125f}}) {
        StepFrames(c.frame - frame);
        frame = c.frame;
        EXPECT_NEAR(renderer.color().a, c.alpha, 1e-5f) << "frame " << c.frame;
        EXPECT_EQ(waft.FadeoutColor(), renderer.color());
        EXPECT_EQ(renderer.color().r, 0.2f) << "only the alpha changes";
    }
    // Taken at frame 47, the last one alive, to show that the expiring frame adds no movement.
    const glm::vec3 position = waft.transform().position();
    StepFrames(1); // 0.75 s: expired
    EXPECT_FALSE(waft.gameObject().activeSelf());
    EXPECT_EQ(waft.transform().position(), position) << "deactivated before it moves";
    EXPECT_EQ(renderer.color(), Color(0.2f, 0.4f, 0.6f, 1.f)) << "alpha back to 1";
    EXPECT_FALSE(waft.IsSetup());
    EXPECT_EQ(waft.movement, glm::vec3(0.f));
    // The last bounce frame was at 12/64 s: 1.125 - 0.125 × (0.1875 - 1/15) × 15.
    const float lastBounce = 1.125f - 0.125f * (0.1875f - 1.f / 15.f) * 15.f;
    // This comes to 0.8984, not the timeline's end value of 0.875, because the next frame, at
    // 13/64 s, is already past the 0.2 s bounce.
    EXPECT_NEAR(waft.transform().localScale().x, lastBounce, 1e-5f) << "the scale stays as the bounce left it";

    // Back from the pool after its next scan (more than a second later), set up afresh.
    StepSeconds(1.1);
    WaftSpriteEntity2D& again = WaftSprite2D::JumpAndFall(nullptr, 1.f, glm::vec3(0.f));
    EXPECT_EQ(&again, &waft);
    // Still one object: the popup was reused, not cloned again.
    EXPECT_EQ(manager.wafts->allObjects.size(), 1u);
    StepFrames(1);
    // Set-up measures before the new bounce writes its first scale, so the size is 0.5 × 0.8984,
    // about 0.449, and the lifetime derived from it is shorter than the first time.
    EXPECT_NEAR(again.MeshSize(), 0.5f * lastBounce, 1e-5f) << "measured at the scale the last bounce left";
}

// The layer name is one shared setting, read when a popup is cloned and not when it is handed out.
// The two preloaded popups predate the change; the third request finds the pool empty and clones a
// new one.
TEST_F(WaftTest, PopupsKeepTheSortingLayerTheyWereCreatedWith) {
    auto& manager = Manager<WaftText2D>(TextTemplate(), 2);
    WaftEntity2D::sortingLayerName() = "Effects";
    std::vector<WaftTextEntity2D*> wafts;
    for (int i = 0; i < 3; ++i) wafts.push_back(&WaftText2D::JumpAndFall(":O", Color::Black(), glm::vec3(0.f), 5.f));
    EXPECT_EQ(wafts[0]->TextVisual()->sortingLayerName(), "Default");
    EXPECT_EQ(wafts[1]->TextVisual()->sortingLayerName(), "Default");
    EXPECT_EQ(wafts[2]->TextVisual()->sortingLayerName(), "Effects") << "cloned after the change";
    EXPECT_EQ(manager.wafts->allObjects.size(), 3u);
}

TEST_F(WaftTest, ABurstGrowsThePoolBeyondItsPreloadAndEveryPopupIsSteppedOnce) {
    auto& manager = Manager<WaftText2D>(TextTemplate(), 3);
    std::vector<WaftTextEntity2D*> wafts;
    for (int i = 0; i < 10; ++i) wafts.push_back(&WaftText2D::JumpAndFall(":O", Color::Red(), glm::vec3(0.f, 1.f, 0.f), 5.f));
    EXPECT_EQ(manager.wafts->allObjects.size(), 10u);
    StepFrames(1);
    for (WaftTextEntity2D* waft : wafts) {
        EXPECT_TRUE(waft->IsSetup());
        // 0.875 is the scale at elapsed time 0, so the popups added during the burst are set up in
        // the same frame as the three preloaded ones.
        EXPECT_NEAR(waft->transform().localScale().x, 0.875f, 1e-6f) << "one step each";
        EXPECT_GE(waft->movement.x, -0.05f * waft->MeshSize());
        EXPECT_LT(waft->movement.y, 0.f) << "falling";
    }
}

// Jump ignores the template's size and scales a 1 × 1 box, giving (2, 2). JumpAndFall scales the
// template's (0.5, 0.25), giving (1, 0.5).
TEST_F(WaftTest, SpritePopupsJumpSlicedFromAUnitSizeAndJumpAndFallFromTheTemplatesSize) {
    Manager<WaftSprite2D>(SpriteTemplate({0.5f, 0.25f}), 1);
    WaftSpriteEntity2D& jump = WaftSprite2D::Jump(nullptr, 2.f, glm::vec3(0.f));
    EXPECT_EQ(jump.SpriteVisual()->drawMode(), SpriteDrawMode::Sliced);
    EXPECT_EQ(jump.SpriteVisual()->size(), glm::vec2(2.f, 2.f));

    WaftSpriteEntity2D& fall = WaftSprite2D::JumpAndFall(nullptr, 2.f, glm::vec3(0.f));
    EXPECT_EQ(fall.SpriteVisual()->size(), glm::vec2(1.f, 0.5f));
    // Deactivating the popup by hand is enough for the pool's next scan to take it back, without
    // waiting for its lifetime.
    fall.gameObject().SetActive(false);
    StepSeconds(1.1);
    WaftSpriteEntity2D& reused = WaftSprite2D::JumpAndFall(nullptr, 2.f, glm::vec3(0.f));
    ASSERT_EQ(&reused, &fall);
    // The size is worked out from the template on each use. Scaling the popup's current size again
    // would give (2, 1).
    EXPECT_EQ(reused.SpriteVisual()->size(), glm::vec2(1.f, 0.5f)) << "not compounded by the earlier use";
}

// No manager is built here, so the instance slot is empty, and a request must throw because there
// is no pool to take a popup from.
TEST_F(WaftTest, WithoutAManagerTheOperationsFail) {
    EXPECT_EQ(WaftText2D::Instance(), nullptr);
    EXPECT_THROW(WaftText2D::Bounce("X", Color::Red(), glm::vec3(0.f), 8.f), platform::MissingObjectError);
    EXPECT_THROW(WaftSprite2D::Jump(nullptr, 1.f, glm::vec3(0.f)), platform::MissingObjectError);
}

} // namespace
