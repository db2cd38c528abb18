// Interface layout: canvas units onto world units, anchors, pivots and sizes inside the parent.
#include "UiFixture.h"

#include "platform/render/Sprite.h"

using namespace platform;
using ui_test::UiTest;

namespace {

// Exactly 1/128, which a float holds without rounding, so the scale can be compared tightly. The
// canvas's 1280 units of height span 10 world units, and its top edge is at 640 * kUnit = 5.
constexpr float kUnit = 10.f / 1280.f; // world units per canvas unit with the main camera

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, TheCanvasIs1280UnitsTallOverTheCamera) {
    Canvas& c = *canvas_->GetComponent<Canvas>();
    EXPECT_EQ(c.size(), glm::vec2(720.f, 1280.f));
    EXPECT_FLOAT_EQ(Canvas::WorldPerUnit(), kUnit);
    EXPECT_FLOAT_EQ(canvas_->transform().lossyScale().x, kUnit);
    EXPECT_EQ(canvas_->transform().position(), glm::vec3(0.f));
    // A full-screen element covers the camera's view exactly.
    UIRect& full = Element("Full", {0.f, 0.f}, {0.f, 0.f});
    // With the anchors on opposite corners of the parent and a size of zero, the rectangle is the
    // parent's own, so its bounds give the canvas's extent in world units.
    full.SetAnchorMin({0.f, 0.f});
    full.SetAnchorMax({1.f, 1.f});
    const Bounds b = full.bounds();
    EXPECT_NEAR(b.max().y, 5.f, 1e-4f);
    EXPECT_NEAR(b.max().x, Camera::Main().halfExtents().x, 1e-4f);
}

// A window of another shape shows more than the screen: a background canvas (the sky) covers all
// that shows, centred on it, while the interface's canvas keeps the screen.
TEST_F(LayoutTest, ABackgroundCanvasCoversAllThatShowsAndTheInterfaceKeepsTheScreen) {
    // The sky is an object of its own with its own canvas, not a child of canvas_, so the two can
    // take different sizes from the same Screen.
    SceneObject& sky = scene().CreateObject("Sky");
    Canvas& back = sky.AddComponent<Canvas>();
    back.SetBackground(true);
    auto& fill = scene().CreateObject("Fill", &sky).AddComponent<UIRect>();
    fill.SetAnchorMin({0.f, 0.f});
    fill.SetAnchorMax({1.f, 1.f});
    fill.SetSizeDelta({0.f, 0.f});
    UIRect& full = Element("Full", {0.f, 0.f}, {0.f, 0.f});
    full.SetAnchorMin({0.f, 0.f});
    full.SetAnchorMax({1.f, 1.f});
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // Taller than the screen by a tenth of its height, more of it below than above.
    Screen::SetVisible({{0.f, -0.08f * h}, {w, 1.02f * h}});
    // Both canvases are refreshed after the change, so the interface's canvas keeps its size
    // although it was laid out again, not because it was never asked.
    back.Refresh();
    canvas_->GetComponent<Canvas>()->Refresh();
    EXPECT_NEAR(back.size().x, 720.f, 1e-3f);
    // From -0.08 to 1.02 of the screen's height is 1.1 screens, so 1408 units; the width shown is
    // unchanged and stays 720.
    EXPECT_NEAR(back.size().y, 1280.f * 1.1f, 1e-2f);
    const Bounds b = fill.bounds();
    EXPECT_NEAR(b.max().y, 5.2f, 1e-3f); // 1.02 of the screen's height up, 10 world units tall
    // The screen's bottom is at -5, and 0.08 of 10 world units below it is -5.8. The middle of the
    // sky is then at -0.3, so a canvas that grew but stayed centred on the camera would fail here.
    EXPECT_NEAR(b.min().y, -5.8f, 1e-3f);
    EXPECT_NEAR(b.max().x, Camera::Main().halfExtents().x, 1e-3f);
    EXPECT_EQ(canvas_->GetComponent<Canvas>()->size(), glm::vec2(720.f, 1280.f));
    EXPECT_NEAR(full.bounds().max().y, 5.f, 1e-4f);
    EXPECT_NEAR(full.bounds().min().y, -5.f, 1e-4f);
    // Back to a window of the screen's shape: the sky is the screen's again.
    Screen::SetVisible({{0.f, 0.f}, {w, h}});
    back.Refresh();
    EXPECT_EQ(back.size(), glm::vec2(720.f, 1280.f));
    EXPECT_NEAR(fill.bounds().max().y, 5.f, 1e-4f);
}

// One row of the anchor table. Anchors and pivot are fractions, from bottom left (0, 0) to top
// right (1, 1); position and sizeDelta are canvas units. On the 720 x 1280 canvas the edges are at
// -360 and 360 across, -640 and 640 up.
struct LayoutCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    glm::vec2 min, max; // expected, canvas units from the canvas's middle
};

class AnchorTest : public LayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(AnchorTest, TheRectangleFollowsAnchorsPivotPositionAndSize) {
    const LayoutCase& c = GetParam();
    UIRect& r = Element("E", {0.f, 0.f}, {0.f, 0.f});
    r.SetAnchorMin(c.anchorMin);
    r.SetAnchorMax(c.anchorMax);
    r.SetPivot(c.pivot);
    r.SetAnchoredPosition(c.position);
    r.SetSizeDelta(c.sizeDelta);
    glm::vec3 corners[4];
    r.GetWorldCorners(corners);
    // Corner 0 is the bottom left and corner 2 the top right. Corners come in world units, hence
    // the factor kUnit, while rect() below stays in canvas units.
    EXPECT_NEAR(corners[0].x, c.min.x * kUnit, 1e-4f);
    EXPECT_NEAR(corners[0].y, c.min.y * kUnit, 1e-4f);
    EXPECT_NEAR(corners[2].x, c.max.x * kUnit, 1e-4f);
    EXPECT_NEAR(corners[2].y, c.max.y * kUnit, 1e-4f);
    EXPECT_NEAR(r.rect().width(), c.max.x - c.min.x, 1e-3f);
    // Compared exactly: setting the size after the position must not disturb the stored position.
    EXPECT_EQ(r.anchoredPosition(), c.position);
}

// The size is the anchors' span of the parent plus sizeDelta, and the pivot point lies at position
// from the matching point between the anchors. TopBar: the anchors span 720 x 0, so the size is
// 720 x 100; the pivot is on the top edge at 640 - 10 = 630, which puts the bottom at 530.
// StretchedInset: a sizeDelta of -40 leaves 680 x 1240, so 20 units are free on each side.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorTest,
    ::testing::Values(LayoutCase{"Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {-100, -50}, {100, 50}},
                      LayoutCase{"Offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -40}, {200, 100}, {-70, -90}, {130, 10}},
                      LayoutCase{"BottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {-350, -620}, {-250, -570}},
                      LayoutCase{"TopRightPivot", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {250, 580}, {350, 630}},
                      LayoutCase{"StretchedInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {-340, -620}, {340, 620}},
                      LayoutCase{"TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 100}, {-360, 530}, {360, 630}},
                      LayoutCase{"HalfWidthLeft", {0, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {0, 80}, {-360, -40}, {0, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, ChildrenLayOutInsideTheirParentAndFollowItsChanges) {
    UIRect& panel = Element("Panel", {100.f, 0.f}, {400.f, 600.f});
    UIRect& header = Element("Header", {0.f, -20.f}, {-40.f, 80.f}, &panel.gameObject());
    // Changing anchors and pivot keeps the numbers given to Element and gives them a new meaning:
    // -20 is now measured down from the panel's top, and -40 is the width taken off the panel's
    // 400.
    header.SetAnchorMin({0.f, 1.f});
    header.SetAnchorMax({1.f, 1.f});
    header.SetPivot({0.5f, 1.f});
    glm::vec3 c[4];
    header.GetWorldCorners(c);
    // The panel's left edge is at 100 - 200 = -100, and half of the 40 units taken off moves the
    // header's to -80.
    EXPECT_NEAR(c[0].x, (100.f - 200.f + 20.f) * kUnit, 1e-4f);
    EXPECT_NEAR(c[2].y, (300.f - 20.f) * kUnit, 1e-4f);
    EXPECT_NEAR(c[0].y, (300.f - 100.f) * kUnit, 1e-4f);

    // No Refresh here: the child must follow its parent's new size by itself. The panel's top goes
    // from 300 to 400 and the header's from 280 to 380.
    panel.SetSizeDelta({400.f, 800.f}); // taller: the header stays at the top
    header.GetWorldCorners(c);
    EXPECT_NEAR(c[2].y, (400.f - 20.f) * kUnit, 1e-4f);
    EXPECT_NEAR(header.rect().width(), 360.f, 1e-3f);
}

TEST_F(LayoutTest, AWiderScreenMovesAnchoredElementsButKeepsWhatCodeMoved) {
    UIRect& right = Element("Right", {-10.f, 0.f}, {100.f, 100.f});
    right.SetAnchorMin({1.f, 0.5f});
    right.SetAnchorMax({1.f, 0.5f});
    right.SetPivot({1.f, 0.5f});
    UIRect& cloud = Element("Cloud", {0.f, 0.f}, {200.f, 100.f});
    cloud.transform().Translate({0.5f, 0.25f, 0.f}, Space::World); // a mover drifting it in world units
    // Moving the transform directly must show in the anchored position, or the next layout would
    // put the cloud back: 0.5 world units read as 64 canvas units.
    EXPECT_NEAR(cloud.anchoredPosition().x, 0.5f / kUnit, 1e-2f) << "the position reads back the move";

    // Only the width changes. The canvas stays 1280 units tall, so kUnit still holds and the right
    // edge goes from 360 to 720.
    Screen::SetSize(1440, 1280);
    canvas_->GetComponent<Canvas>()->Refresh();
    EXPECT_EQ(canvas_->GetComponent<Canvas>()->size(), glm::vec2(1440.f, 1280.f));
    glm::vec3 c[4];
    right.GetWorldCorners(c);
    EXPECT_NEAR(c[2].x, (720.f - 10.f) * kUnit, 1e-4f) << "still 10 units from the right edge";
    EXPECT_NEAR(cloud.transform().position().x, 0.5f, 1e-4f) << "a centred element does not move";
    EXPECT_NEAR(cloud.transform().position().y, 0.25f, 1e-4f);
    // The width in units times the world scale is the width on screen, which a wider screen must
    // not stretch.
    EXPECT_NEAR(cloud.rect().width() * cloud.transform().lossyScale().x, 200.f * kUnit, 1e-5f);
}

TEST_F(LayoutTest, ElementsMadeInactiveLayOutWhenTheyFirstAppear) {
    auto& hidden = scene().CreateObject("Hidden", canvas_);
    // Made inactive before it gets its rectangle, so the anchors and position are all set while it
    // is hidden. Activating it has to be enough to place it, with no Refresh of the canvas: 50
    // units in from the left edge at -360 is -310.
    hidden.SetActive(false);
    auto& r = hidden.AddComponent<UIRect>();
    r.SetAnchorMin({0.f, 0.f});
    r.SetAnchorMax({0.f, 0.f});
    r.SetAnchoredPosition({50.f, 60.f});
    hidden.SetActive(true);
    EXPECT_NEAR(hidden.transform().position().x, (-360.f + 50.f) * kUnit, 1e-4f);
    EXPECT_NEAR(hidden.transform().position().y, (-640.f + 60.f) * kUnit, 1e-4f);
}

TEST_F(LayoutTest, GraphicsBringTheirRectangle) {
    auto& image = scene().CreateObject("Image", canvas_);
    image.AddComponent<UIImage>();
    auto& text = scene().CreateObject("Text", canvas_);
    text.AddComponent<UIText>();
    EXPECT_NE(image.GetComponent<UIRect>(), nullptr);
    EXPECT_NE(text.GetComponent<UIRect>(), nullptr);
    // The image and the rectangle it brought, and nothing else: a second UIRect would make this
    // three.
    EXPECT_EQ(image.components().size(), 2u);
}

TEST_F(LayoutTest, ImagesKnowTheirSpritesNaturalSizeInCanvasUnits) {
    const Sprite* coin = AssetDatabase::Get().Get<Sprite>("sprite", "coin"); // 90 pixels at 256 per unit
    UIRect& r = Element("Coin", {0.f, 0.f}, {10.f, 10.f});
    auto& image = r.gameObject().AddComponent<UIImage>();
    image.SetSprite(coin);
    // 90 pixels at 256 per unit are 0.3516 world units, and at 128 canvas units to each that is
    // 45.
    EXPECT_NEAR(image.nativeSize().x, 45.f, 1e-3f) << "interface art is drawn at twice the layout";
    // Element made the rectangle 10 units wide, so a width of 45 can only come from this call.
    image.SetNativeSize();
    EXPECT_NEAR(r.rect().width(), 45.f, 1e-3f);
}

} // namespace
