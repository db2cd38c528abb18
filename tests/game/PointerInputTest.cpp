// Pointer trackers: presses and releases seen at physics steps, with times and world positions.
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/MouseController.h"
#include "game/TouchController.h"
#include "library/Extensions/Vector2Ext.h"
#include "platform/input/Input.h"
#include "platform/window/Screen.h"
#include "support/EngineFixture.h"

namespace {

// One physics step per frame; a visible area of 6 x 10, so world (x, y) is pixel (300 + 100x, 500 + 100y).
class PointerInputTest : public testing_support::EngineTest {
protected:
    PointerInputTest() : EngineTest(0.02) {}
    void SetUp() override {
        platform::Screen::SetSize(600, 1000);
        EngineTest::SetUp();
    }
    static void Pointer(glm::vec2 world, bool held) {
        auto& s = platform::Input::MutableState();
        s.mouse = {300.f + 100.f * world.x, 500.f + 100.f * world.y};
        s.buttons[0] = s.sampledButtons[0] = held; // as a back end publishes a change steps have seen
    }
    static void Touches(std::initializer_list<platform::TouchPhase> phases) {
        auto& s = platform::Input::MutableState();
        s.touches.clear();
        int id = 0;
        for (auto p : phases) s.touches.push_back(platform::Touch{id++, {300.f, 500.f}, {0.f, 0.f}, p});
        s.sampledTouches = s.touches;
    }
};

TEST_F(PointerInputTest, HeldPressRaisesDownOnceAndReleaseRaisesUpOnce) {
    auto& mouse = scene().CreateObject("Input").AddComponent<MouseController>();
    int downs = 0, ups = 0;
    mouse.OnLmbDown.AddListener([&] { ++downs; });
    mouse.OnLmbUp.AddListener([&] { ++ups; });

    Pointer({0.f, 0.f}, true);
    StepPhysics(1);
    const float pressedAt = mouse.Lmb.TimeDown();
    EXPECT_FLOAT_EQ(pressedAt, 0.02f);
    StepPhysics(4);
    EXPECT_EQ(downs, 1);
    EXPECT_TRUE(mouse.Lmb.IsDown());
    EXPECT_NEAR(mouse.Lmb.TimeHeld(), 0.08f, 1e-5f);
    StepPhysics(1);
    EXPECT_NEAR(mouse.Lmb.TimeHeld(), 0.1f, 1e-5f) << "grows with scaled time while held";
    EXPECT_EQ(ups, 0);

    Pointer({0.f, 0.f}, false);
    StepPhysics(1);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(mouse.Lmb.IsDown());
    const float held = mouse.Lmb.TimeUp() - mouse.Lmb.TimeDown();
    StepPhysics(5);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(mouse.Lmb.TimeHeld(), held) << "fixed once released";
}

TEST_F(PointerInputTest, ShortPathIsAClickLongerOneADrag) {
    struct Case {
        glm::vec2 releaseAt;
        bool drag;
    };
    auto& mouse = scene().CreateObject("Input").AddComponent<MouseController>();
    for (const Case& c : {Case{{0.1f, 0.1f}, false}, Case{{0.2f, 0.f}, true}, Case{{0.f, -0.19f}, false}}) {
        Pointer({0.f, 0.f}, true);
        StepPhysics(1);
        Pointer(c.releaseAt, true);
        EXPECT_EQ(mouse.Lmb.IsDrag(), c.drag) << "while held the path runs to the pointer now";
        StepPhysics(1);
        Pointer(c.releaseAt, false);
        StepPhysics(1);
        Pointer({5.f, 5.f}, false); // where the pointer goes after the release no longer matters
        EXPECT_NEAR(mouse.Lmb.Path().x, c.releaseAt.x, 1e-5f);
        EXPECT_NEAR(mouse.Lmb.Path().y, c.releaseAt.y, 1e-5f);
        EXPECT_EQ(mouse.Lmb.IsDrag(), c.drag) << c.releaseAt.x << ", " << c.releaseAt.y;
        EXPECT_NE(mouse.Lmb.IsClick(), mouse.Lmb.IsDrag());
    }
}

// The trackers read the pointer as the back end publishes it for physics steps; a press and release
// that the published view never shows at a step are not seen (QuickTapTest shows that the back ends
// hold quick taps until a step has seen them).
TEST_F(PointerInputTest, PressAndReleaseBetweenTwoStepsGoUnseen) {
    SetFrameStep(0.005); // four frames per physics step
    auto& mouse = scene().CreateObject("Input").AddComponent<MouseController>();
    int downs = 0;
    mouse.OnLmbDown.AddListener([&] { ++downs; });
    StepPhysics(1);
    Pointer({0.f, 0.f}, true);
    StepFrames(1);
    Pointer({0.f, 0.f}, false);
    StepPhysics(2);
    EXPECT_EQ(downs, 0);
}

TEST_F(PointerInputTest, FingerSlotsFollowTheTouchList) {
    auto& touch = scene().CreateObject("Touch").AddComponent<TouchController>();
    touch.Fingers.resize(2);
    int downs[2] = {0, 0}, ups[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        touch.Fingers[i].OnDown.AddListener([&downs, i] { ++downs[i]; });
        touch.Fingers[i].OnUp.AddListener([&ups, i] { ++ups[i]; });
    }
    using P = platform::TouchPhase;
    Touches({P::Began});
    StepPhysics(1);
    EXPECT_TRUE(touch.Fingers[0].IsDown());
    Touches({P::Stationary});
    StepPhysics(1);
    Touches({P::Ended});
    StepPhysics(1);
    EXPECT_FALSE(touch.Fingers[0].IsDown());
    EXPECT_EQ(downs[0], 1);
    EXPECT_EQ(ups[0], 1);
    EXPECT_EQ(downs[1] + ups[1], 0) << "slot 1 is never visited";

    // A cancel releases a slot that was not down; a vanished touch leaves its slot down.
    Touches({P::Began, P::Canceled});
    StepPhysics(1);
    EXPECT_EQ(ups[1], 1);
    EXPECT_FALSE(touch.Fingers[1].IsDown());
    Touches({});
    StepPhysics(1);
    EXPECT_TRUE(touch.Fingers[0].IsDown());
}

TEST_F(PointerInputTest, MoreTouchesThanSlotsAreIgnored) {
    auto& touch = scene().CreateObject("Touch").AddComponent<TouchController>();
    touch.Fingers.resize(1);
    using P = platform::TouchPhase;
    Touches({P::Began, P::Began, P::Began});
    StepPhysics(1);
    EXPECT_TRUE(touch.Fingers[0].IsDown());
}

// Press and release times are scaled time, whatever the time scale.
TEST_F(PointerInputTest, PressTimesAreScaledTime) {
    auto& mouse = scene().CreateObject("Input").AddComponent<MouseController>();
    StepPhysics(2);
    for (const float scale : {0.5f, 0.25f}) {
        SCOPED_TRACE(scale);
        platform::Time::SetTimeScale(scale);
        Pointer({0.f, 0.f}, true);
        StepPhysics(1);
        EXPECT_EQ(mouse.Lmb.TimeDown(), platform::Time::time());
        StepPhysics(3);
        Pointer({0.f, 0.f}, false);
        StepPhysics(1);
        EXPECT_EQ(mouse.Lmb.TimeUp(), platform::Time::time());
        EXPECT_EQ(mouse.Lmb.TimeHeld(), mouse.Lmb.TimeUp() - mouse.Lmb.TimeDown());
        EXPECT_NE(mouse.Lmb.TimeDown(), platform::Time::unscaledTime()) << "the clocks differ here";
    }
    platform::Time::SetTimeScale(1.f);
}

// Every finger records the platform's pointer (the primary touch), not where its own touch is.
TEST_F(PointerInputTest, FingersRecordThePointersPosition) {
    auto& touch = scene().CreateObject("Touch").AddComponent<TouchController>();
    touch.Fingers.resize(2);
    using P = platform::TouchPhase;
    auto& s = platform::Input::MutableState();
    Pointer({1.f, 2.f}, true);
    s.touches = {platform::Touch{0, {400.f, 700.f}, {0.f, 0.f}, P::Began},
                 platform::Touch{1, {100.f, 100.f}, {0.f, 0.f}, P::Began}};
    s.sampledTouches = s.touches;
    StepPhysics(1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(touch.Fingers[i].PositionDown().x, 1.f, 1e-5f) << "finger " << i;
        EXPECT_NEAR(touch.Fingers[i].PositionDown().y, 2.f, 1e-5f) << "finger " << i;
    }
    Pointer({-1.f, -2.f}, true);
    s.touches = {platform::Touch{0, {400.f, 700.f}, {0.f, 0.f}, P::Ended},
                 platform::Touch{1, {100.f, 100.f}, {0.f, 0.f}, P::Ended}};
    s.sampledTouches = s.touches;
    StepPhysics(1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(touch.Fingers[i].PositionUp().x, -1.f, 1e-5f) << "finger " << i;
        EXPECT_NEAR(touch.Fingers[i].PositionUp().y, -2.f, 1e-5f) << "finger " << i;
    }
}

} // namespace

namespace {
TEST(PointerInputTypes, TrackersAreKnownByNameWithTheirEvents) {
    RegisterGameTypes();
    const platform::TypeInfo* mouse = platform::TypeRegistry::Get().Find("MouseController");
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->FindMember("OnLmbDown")->kind, platform::MemberKind::Event);
    EXPECT_FALSE(mouse->FindMember("Lmb")->serialized) << "hidden from scene data";
    const platform::TypeInfo* touch = platform::TypeRegistry::Get().Find("TouchController");
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(touch->FindMember("Fingers")->declaredType->kind, platform::TypeKind::List);
    EXPECT_EQ(platform::TypeOf<TouchController::Finger>().FindMember("OnUp")->kind, platform::MemberKind::Event);
    PlenkLibrary::Extensions::Vector2Ext::SetScreenBoundsSource(nullptr);
}
} // namespace
