// Objects that drift off one side of the screen come back just outside the other.
#include <gtest/gtest.h>

#include "gameplay/Carousel.h"
#include "gameplay/ICarousable.h"
#include "platform/window/Screen.h"
#include "support/EngineFixture.h"

namespace {

// Puts drifters at chosen places, runs single frames and checks where the carousel has moved them.
// A drifter is registered together with its radius; once its centre lies farther out than the
// visible half size plus radius and buffer, the next frame sets it just outside the opposite edge.
// The axis mode decides which edges count and what becomes of the other coordinate. The last tests
// cover changed radii and destroyed objects.
class Drifter : public platform::Behaviour, public ICarousable {
    ZINTOR_REFLECT(Drifter)
public:
    float radius = 0.5f;
    platform::SceneObject& gameObject() const override { return Behaviour::gameObject(); }
    platform::Transform& transform() const override { return Behaviour::transform(); }
    float GetMaximumRadius() const override { return radius; }
};
void Drifter::DescribeType(platform::TypeBuilder<Drifter>& t) { t.Base<platform::Behaviour>(); }

// Opens registration, removal, axis and buffer zone to the tests, which can then drive the
// carousel without a subclass for every case.
class TestCarousel : public Carousel {
    ZINTOR_REFLECT(TestCarousel)
public:
    using Carousel::Add;
    using Carousel::Remove;
    void SetAxis(CarouselAxis a) { axis = a; }
    using Carousel::SetBufferZone;
};
void TestCarousel::DescribeType(platform::TypeBuilder<TestCarousel>& t) { t.Base<Carousel>(); }

// A visible area of 6 x 10: sx = 3, sy = 5.
class CarouselTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        platform::Screen::SetSize(600, 1000);
        EngineTest::SetUp();
        carousel = &scene().CreateObject("Carousel").AddComponent<TestCarousel>();
    }
    Drifter& Add(glm::vec3 at, float radius = 0.5f) {
        auto& o = scene().CreateObject("Drifter");
        o.transform().SetPosition(at);
        auto& d = o.AddComponent<Drifter>();
        // Has to precede Add, which measures the radius and keeps that value.
        d.radius = radius;
        carousel->Add(d);
        return d;
    }
    static glm::vec3 At(const Drifter& d) { return d.transform().position(); }

    TestCarousel* carousel = nullptr;
};

TEST_F(CarouselTest, TheEdgeTestIsStrict) {
    carousel->SetBufferZone(0.25f);
    // 3 + 0.5 + 0.25 = 3.75, and floats hold all of these exactly, so the comparison is decided
    // without rounding.
    auto& onEdge = Add({3.75f, 1.f, 2.f}); // exactly sx + R + B
    auto& beyond = Add({3.7501f, 1.f, 2.f});
    auto& below = Add({0.f, -5.75f, 0.f});
    StepFrames(1);
    EXPECT_EQ(At(onEdge), glm::vec3(3.75f, 1.f, 2.f));
    EXPECT_EQ(At(below), glm::vec3(0.f, -5.75f, 0.f));
    // Put back at -(3 + 0.5): the buffer delays the leaving but plays no part in the return.
    EXPECT_EQ(At(beyond), glm::vec3(-3.5f, 1.f, 0.f)) << "just outside the other edge, touching it; z reset";
}

TEST_F(CarouselTest, AnObjectJustPutBackIsNotMovedAgain) {
    auto& d = Add({-10.f, 0.f, 0.f});
    StepFrames(1);
    EXPECT_EQ(At(d).x, 3.5f) << "however far it overshot";
    // Exactly on the edge of the test. If it were not strict, the object would jump from side to
    // side with every frame.
    d.transform().SetPosition({-3.5f, 0.f, 0.f});
    StepFrames(3);
    EXPECT_EQ(At(d).x, -3.5f);
}

TEST_F(CarouselTest, OtherCoordinateByMode) {
    struct Case {
        CarouselAxis axis;
        glm::vec3 start;
        glm::vec3 expected;
    };
    // Dual flips the sign of the other coordinate, Singular keeps it, and X and Y each watch one
    // pair of edges. The two ignored cases start with z = 1 to show that such an object is not
    // touched at all, not even its z.
    const Case cases[] = {
        {CarouselAxis::Dual, {4.f, 2.f, 0.f}, {-3.5f, -2.f, 0.f}},
        {CarouselAxis::Dual, {1.f, -6.f, 0.f}, {-1.f, 5.5f, 0.f}},
        {CarouselAxis::Singular, {-4.f, 2.f, 0.f}, {3.5f, 2.f, 0.f}},
        {CarouselAxis::Singular, {1.f, 6.f, 0.f}, {1.f, -5.5f, 0.f}},
        {CarouselAxis::X, {4.f, 2.f, 0.f}, {-3.5f, 2.f, 0.f}},
        {CarouselAxis::X, {1.f, -9.f, 1.f}, {1.f, -9.f, 1.f}}, // bottom exits ignored
        {CarouselAxis::Y, {9.f, 1.f, 1.f}, {9.f, 1.f, 1.f}}, // side exits ignored
        {CarouselAxis::Y, {1.f, 6.f, 0.f}, {1.f, -5.5f, 0.f}},
    };
    for (const Case& c : cases) {
        auto& o = scene().CreateObject("Carousel");
        auto& k = o.AddComponent<TestCarousel>();
        k.SetAxis(c.axis);
        auto& d = scene().CreateObject("Drifter").AddComponent<Drifter>();
        d.transform().SetPosition(c.start);
        k.Add(d);
        StepFrames(1);
        EXPECT_EQ(At(d), c.expected) << "mode " << static_cast<int>(c.axis) << " from " << c.start.x << ", " << c.start.y;
        // The drifter is still registered, so its carousel goes as well; left behind, it would
        // find a missing object in the next frame.
        scene().Destroy(o);
        scene().Destroy(d.gameObject());
    }
}

TEST_F(CarouselTest, DualRandomDrawsTheOtherCoordinateAcrossTheScreen) {
    carousel->SetAxis(CarouselAxis::DualRandom);
    // Fifty draws for each direction. The range is the visible area itself, without the radius: y
    // within 5, x within 3.
    for (int i = 0; i < 50; ++i) {
        auto& d = Add({4.f, 0.f, 0.f});
        auto& e = Add({0.f, 6.f, 0.f});
        StepFrames(1);
        EXPECT_EQ(At(d).x, -3.5f);
        EXPECT_GE(At(d).y, -5.f);
        EXPECT_LE(At(d).y, 5.f);
        EXPECT_EQ(At(e).y, -5.5f);
        EXPECT_GE(At(e).x, -3.f);
        EXPECT_LE(At(e).x, 3.f);
        // Empties the carousel again, so each pass deals with its own two objects.
        EXPECT_TRUE(carousel->Remove(d));
        EXPECT_TRUE(carousel->Remove(e));
    }
}

TEST_F(CarouselTest, BeyondACornerMovesSidewaysFirstThenVertically) {
    auto& d = Add({4.f, 7.f, 0.f});
    // One move per object and frame: the side is handled first and y = 7 is left alone. In the
    // second frame x = -3.5 is no longer beyond the edge, so the top gets its turn.
    StepFrames(1);
    EXPECT_EQ(At(d), glm::vec3(-3.5f, 7.f, 0.f));
    StepFrames(1);
    EXPECT_EQ(At(d), glm::vec3(-3.5f, -5.5f, 0.f));
}

TEST_F(CarouselTest, ExtentIsTheOneMeasuredWhenAdded) {
    auto& d = Add({3.3f, 0.f, 0.f}, 0.5f);
    d.radius = 0.1f; // shrank: still tested with 0.5, so not yet off screen
    StepFrames(1);
    // The new radius would have put the edge at 3.1 and moved the object; with the old one it is
    // 3.5.
    EXPECT_EQ(At(d).x, 3.3f);
    d.transform().SetPosition({3.6f, 0.f, 0.f});
    StepFrames(1);
    EXPECT_EQ(At(d).x, -3.5f) << "and put back with 0.5";
    // Removal looks for the object together with its present radius, so an object whose radius has
    // changed cannot be taken out until the old value is back.
    EXPECT_FALSE(carousel->Remove(d)) << "not found with the new extent";
    d.radius = 0.5f;
    EXPECT_TRUE(carousel->Remove(d));
    EXPECT_FALSE(carousel->Remove(d));
}

TEST_F(CarouselTest, ADestroyedCarousableIsAMissingObject) {
    auto& d = Add({0.f, 0.f, 0.f});
    scene().Destroy(d.gameObject());
    // The carousel does not drop dead entries by itself: whoever destroys a registered object has
    // to remove it first.
    EXPECT_THROW(StepFrames(1), platform::MissingObjectError);
}

} // namespace
