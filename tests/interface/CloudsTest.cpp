// The background clouds: their drift, their vertical speed during a run and their return on the
// other side of the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "interface/GUIBackground.h"
#include "interface/GUICloud.h"
#include "library/Extensions/RandomExt.h"
#include "library/Movement/AutoMoveAndRotate.h"
#include "platform/core/Random.h"
#include "platform/ui/UIRect.h"
#include "platform/window/Screen.h"
#include "support/GameWorld.h"

namespace {

using namespace game_world;
using PlenkLibrary::Movement::AutoMoveAndRotate;

// A visible area of 6 x 10: sx = 3, sy = 5.
class CloudsTest : public GameWorld {
protected:
    void SetUp() override {
        platform::Screen::SetSize(600, 1000);
        GameWorld::SetUp();
        backgroundObject = &Object("Background", nullptr);
        backgroundObject->SetActive(false);
        background = &backgroundObject->AddComponent<gfx::GUIBackground>();
    }
    // A cloud of 200 x 100 canvas units at scale 0.01: radius 1.
    gfx::GUICloud& Cloud(const std::string& name, platform::SceneObject* parent) {
        platform::SceneObject& o = Object(name, parent);
        o.SetActive(false);
        o.transform().SetLocalScale({0.01f, 0.01f, 1.f});
        auto& rect = o.AddComponent<platform::UIRect>();
        rect.SetSizeDelta({200.f, 100.f});
        o.AddComponent<platform::UIImage>();
        o.AddComponent<AutoMoveAndRotate>().moveUnitsPerSecond->space = platform::Space::World;
        auto& cloud = o.AddComponent<gfx::GUICloud>();
        o.SetActive(true);
        return cloud;
    }
    static glm::vec3 Rate(const gfx::GUICloud& c) { return c.Mover()->moveUnitsPerSecond->value; }
    void Start() {
        backgroundObject->SetActive(true);
        StepFrames(1);
    }

    platform::SceneObject* backgroundObject = nullptr;
    gfx::GUIBackground* background = nullptr;
};

TEST_F(CloudsTest, EveryCloudDriftsSidewaysByItsDepth) {
    // Seeded, so that "both directions occur" holds every run (unseeded, 12 clouds all one way
    // would fail it once in 2048 runs).
    platform::Random::InitState(11);
    PlenkLibrary::Extensions::RandomExt::Seed(11);
    std::vector<gfx::GUICloud*> clouds;
    for (int i = 0; i < 12; ++i) clouds.push_back(&Cloud("Cloud " + std::to_string(i), backgroundObject));
    Start();
    bool left = false, right = false;
    for (const gfx::GUICloud* c : clouds) {
        EXPECT_GE(c->parallax, 0.05f);
        EXPECT_LE(c->parallax, 0.5f);
        const glm::vec3 rate = Rate(*c);
        EXPECT_FLOAT_EQ(std::fabs(rate.x), c->parallax / 10.f + 0.025f);
        EXPECT_EQ(rate.y, 0.f);
        EXPECT_EQ(rate.z, 0.f);
        (rate.x < 0 ? left : right) = true;
    }
    EXPECT_TRUE(left && right) << "both directions occur";
}

TEST_F(CloudsTest, TheDepthIsDrawnWhateverTheSceneSets) {
    platform::SceneObject& o = Object("Cloud", backgroundObject);
    o.SetActive(false);
    o.AddComponent<platform::UIRect>();
    o.AddComponent<platform::UIImage>();
    o.AddComponent<AutoMoveAndRotate>();
    auto& cloud = o.AddComponent<gfx::GUICloud>();
    cloud.parallax = 9.f; // as a scene file would, before creation
    o.SetActive(true);
    Start();
    EXPECT_LE(cloud.parallax, 0.5f);
}

TEST_F(CloudsTest, TheVerticalSpeedFollowsTheDepthAndLeavesTheDrift) {
    auto& a = Cloud("A", backgroundObject);
    auto& b = Cloud("B", backgroundObject);
    Start();
    const float ax = Rate(a).x, bx = Rate(b).x;
    background->SetCloudVerticalMovement(-4.f);
    EXPECT_FLOAT_EQ(Rate(a).y, a.parallax * -4.f);
    EXPECT_FLOAT_EQ(Rate(b).y, b.parallax * -4.f);
    background->SetCloudVerticalMovement(0.f);
    EXPECT_EQ(Rate(a), glm::vec3(ax, 0.f, 0.f));
    EXPECT_EQ(Rate(b), glm::vec3(bx, 0.f, 0.f));
}

TEST_F(CloudsTest, TheRadiusIsHalfTheLargerSideAtWorldScale) {
    auto& c = Cloud("A", backgroundObject);
    Start();
    EXPECT_FLOAT_EQ(c.GetMaximumRadius(), 1.f);
}

TEST_F(CloudsTest, CloudsDriftAndComeBackOnTheOtherSide) {
    auto& c = Cloud("A", backgroundObject);
    Start();
    background->SetCloudVerticalMovement(-2.f);
    const glm::vec3 rate = Rate(c);
    c.transform().SetPosition({0.f, 0.f, 0.f});
    StepSeconds(1.0);
    const glm::vec3 moved = c.transform().position();
    EXPECT_NEAR(moved.x, rate.x, 0.02f);
    EXPECT_NEAR(moved.y, rate.y, 0.02f);

    // Past the bottom by more than its radius: back above the top.
    c.transform().SetPosition({0.5f, -6.5f, 0.f});
    StepFrames(1);
    EXPECT_GT(c.transform().position().y, 5.f);
}

// A window taller than the screen shows sky above and below it: the clouds drift on through that
// sky, and come back on the other side once out of all that shows.
TEST_F(CloudsTest, OnATallWindowCloudsComeBackOnlyOutOfAllThatShows) {
    auto& c = Cloud("A", backgroundObject);
    Start();
    // A tenth of the screen's height more above and below: the sky reaches to y = +-6.
    platform::Screen::SetVisible({{0.f, -100.f}, {600.f, 1100.f}});
    c.transform().SetPosition({0.5f, -6.5f, 0.f}); // past the screen by more than its radius, still showing
    StepFrames(1);
    EXPECT_NEAR(c.transform().position().y, -6.5f, 0.05f) << "it still shows below the screen";
    c.transform().SetPosition({0.5f, -7.5f, 0.f}); // out of the sky below
    StepFrames(1);
    EXPECT_GT(c.transform().position().y, 6.f) << "back above all that shows";
    // The window of the screen's shape again: the screen is all that shows.
    platform::Screen::SetVisible({{0.f, 0.f}, {600.f, 1000.f}});
    c.transform().SetPosition({0.5f, -6.5f, 0.f});
    StepFrames(1);
    EXPECT_GT(c.transform().position().y, 5.f);
    EXPECT_LT(c.transform().position().y, 6.5f);
}

TEST_F(CloudsTest, OnlyDirectChildrenWithACloudTakePart) {
    auto& direct = Cloud("Direct", backgroundObject);
    platform::SceneObject& holder = Object("Holder", backgroundObject);
    auto& nested = Cloud("Nested", &holder);
    Start();
    background->SetCloudVerticalMovement(-4.f);
    EXPECT_NE(Rate(direct).y, 0.f);
    EXPECT_EQ(Rate(nested).y, 0.f) << "not a direct child: neither sped up";
    nested.transform().SetPosition({0.f, -20.f, 0.f});
    StepFrames(1);
    EXPECT_LT(nested.transform().position().y, -19.f) << "nor brought back";
}

TEST_F(CloudsTest, ABackgroundWithoutCloudsDoesNothing) {
    Object("Not a cloud", backgroundObject);
    Start();
    background->SetCloudVerticalMovement(-4.f);
    SUCCEED();
}

TEST_F(CloudsTest, ACloudWithoutAMoverIsASceneError) {
    platform::SceneObject& o = Object("Cloud", nullptr);
    o.SetActive(false);
    o.AddComponent<platform::UIRect>();
    auto& cloud = o.AddComponent<gfx::GUICloud>();
    o.SetActive(true);
    EXPECT_THROW(cloud.RandomizeSideMovement(), platform::MissingObjectError);
}

} // namespace
