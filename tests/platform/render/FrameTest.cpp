// What an offscreen frame shows: sprites, nine-slices, text and the interface, in draw order.
#include "RenderFixture.h"

#include "platform/render/RenderService.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"

using namespace platform;
using render_test::RenderTest;
using render_test::SameColor;

namespace {
// Any two of these differ by a full 1.0 in at least one channel, far above the 2.5/255 that
// SameColor allows, so a wrong element can't pass as the right one.
const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kBlack{0, 0, 0};

class FrameTest : public RenderTest {};

TEST_F(FrameTest, SmallSceneShowsEachElementAtItsPlace) {
    // This has to come before any pixel is read: PixelAtWorld goes through renderer_, which is
    // null until AddOffscreen sets it.
    AddOffscreen();
    // A sprite.
    Object("Red", {-1.5f, 3.f}).AddComponent<SpriteRenderer>().SetSprite(Solid(kRed));
    // A nine-slice: a 12-pixel square with a 4-pixel blue frame, 12 pixels per unit, drawn 4 x 1.5
    // units. Sliced, the frame stays 1/3 unit (about 11 screen pixels) thick; stretched it would
    // be 4/3 unit (about 43 pixels) on the left and right.
    auto& panel = Object("Panel", {0.f, 1.f}).AddComponent<SpriteRenderer>();
    panel.SetSprite(Framed(12, 4, kBlue, kGreen, 12.f));
    panel.SetDrawMode(SpriteDrawMode::Sliced);
    panel.SetSize({4.f, 1.5f});
    // A text label.
    auto& text = Object("Text", {0.f, -1.5f}).AddComponent<TextLabel>();
    text.SetText("HI");
    text.SetFontSize(8.f);
    text.SetColor(Color::White());
    // A button on a canvas: a flat blue image 400 x 160 canvas units, 400 units below the middle.
    auto& ui = Object("UI");
    ui.AddComponent<Canvas>();
    auto& button = Object("Button", {}, &ui);
    auto& rect = button.AddComponent<UIRect>();
    rect.SetSizeDelta({400.f, 160.f});
    rect.SetAnchoredPosition({0.f, -400.f});
    button.AddComponent<UIImage>().SetColor(kBlue);
    auto& ub = button.AddComponent<UIButton>();

    // Pixels come from the last frame drawn, so each change to the scene needs another step before
    // it can be checked.
    StepFrames(1);

    EXPECT_TRUE(SameColor(PixelAtWorld({-1.5f, 3.f}), kRed));
    // The sprite's right edge is at x = -1, so this sample at -0.9 is 0.1 unit, about 3 pixels,
    // outside it.
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.5f + 0.6f, 3.f}), kBlack)) << "the sprite is one unit wide";

    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, 1.f}), kGreen));
    EXPECT_TRUE(SameColor(PixelAtWorld({-2.f + 0.15f, 1.f}), kBlue)) << "inside the left frame";
    // 0.5 unit in from the left edge lies between the sliced thickness of 1/3 and the stretched
    // 4/3, so green here tells the two modes apart.
    EXPECT_TRUE(SameColor(PixelAtWorld({-2.f + 0.5f, 1.f}), kGreen)) << "past the frame: it was not stretched";
    // The panel is centred on y = 1 and 1.5 tall, which puts its top edge at 1.75.
    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, 1.75f - 0.15f}), kBlue)) << "inside the top frame";
    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, 1.75f - 0.5f}), kGreen));
    EXPECT_TRUE(SameColor(PixelAtWorld({-2.1f, 1.f}), kBlack)) << "the panel is 4 units wide";

    // The text's pixels lie inside its bounds; some of them are lit.
    const Bounds tb = text.bounds();
    int lit = 0, litOutside = 0;
    // The step of 1/32 unit is one pixel of the frame. The scanned area lies between the panel,
    // which ends at y = 0.25, and the button, which starts at y = -2.5.
    for (float y = -2.5f; y <= -0.5f; y += 1.f / 32.f)
        for (float x = -2.5f; x <= 2.5f; x += 1.f / 32.f) {
            // Only the white text has red in this area, so the red channel is enough to find it.
            // The threshold leaves out faint edge pixels.
            const bool on = PixelAtWorld({x, y}).r > 0.5f;
            // The margin of 0.05 unit is about 1.6 pixels and allows for rounding a world point to
            // a pixel.
            const bool inside =
                x >= tb.min().x - 0.05f && x <= tb.max().x + 0.05f && y >= tb.min().y - 0.05f && y <= tb.max().y + 0.05f;
            lit += on && inside;
            litOutside += on && !inside;
        }
    // Without this check a label that drew nothing would also pass the next one.
    EXPECT_GT(lit, 50);
    EXPECT_EQ(litOutside, 0);

    // 400 canvas units below the middle is 400 * 10 / 1280 = 3.125 world units.
    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, -3.125f}), kBlue));
    // The button's bottom edge is at -3.125 - 0.625 = -3.75, and the sample at -3.875 is 4 pixels
    // below it.
    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, -3.125f - 0.75f}), kBlack)) << "160 units tall is 1.25 world units";
    ub.SetInteractable(false);
    StepFrames(1);
    // The expected blue is 0.78 * 0.5 = 0.39, well away from the full blue read before, so a
    // button that ignored the change would fail.
    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, -3.125f}), Color(0, 0, 0.78f * 0.5f))) << "the disabled tint";
}

struct OrderCase {
    // Becomes part of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    const char* layerA;
    int orderA;
    const char* layerB;
    int orderB;
    bool aOnTop; // A is created first
};

// RenderTest already brings in GoogleTest's Test base, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test.
class DrawOrderTest : public RenderTest, public ::testing::WithParamInterface<OrderCase> {};

// Both sprites are one unit square and centred on the origin, so the middle pixel shows whichever
// was drawn last.
TEST_P(DrawOrderTest, LayerThenOrderThenCreation) {
    const OrderCase& c = GetParam();
    AddOffscreen();
    auto& a = Object("A").AddComponent<SpriteRenderer>();
    a.SetSprite(Solid(kRed));
    a.SetSortingLayerName(c.layerA);
    a.SetSortingOrder(c.orderA);
    auto& b = Object("B").AddComponent<SpriteRenderer>();
    b.SetSprite(Solid(kGreen));
    b.SetSortingLayerName(c.layerB);
    b.SetSortingOrder(c.orderB);
    StepFrames(1);
    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, 0.f}), c.aOnTop ? kRed : kGreen));
}

// Creation order alone would put B on top. The cases that expect A therefore pass only if the
// layer or the order decides.
INSTANTIATE_TEST_SUITE_P(Cases, DrawOrderTest,
                         ::testing::Values(OrderCase{"SameEverythingLaterWins", "Default", 0, "Default", 0, false},
                                           OrderCase{"HigherOrderWins", "Default", 5, "Default", 1, true},
                                           OrderCase{"LayerBeatsOrder", "Effects", -10, "Default", 10, true},
                                           OrderCase{"BackgroundBelowDefault", "Default", 0, "Background", 100, true},
                                           OrderCase{"NegativeOrdersSort", "Background", -1, "Background", -2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, BackgroundCanvasIsBehindTheWorldAndForegroundInFront) {
    AddOffscreen();
    // Makes a canvas with a single image on it. The position is in canvas units from the middle,
    // 128 to a world unit, so 128 lands on the world sprite at x = 1.
    auto image = [&](const char* name, Color c, bool background, int order, glm::vec2 at) {
        auto& canvas = Object(name);
        auto& cv = canvas.AddComponent<Canvas>();
        cv.SetBackground(background);
        cv.SetSortOrder(order);
        auto& o = Object("Image", {}, &canvas);
        auto& r = o.AddComponent<UIRect>();
        r.SetSizeDelta({128.f, 128.f}); // one world unit
        r.SetAnchoredPosition(at);
        o.AddComponent<UIImage>().SetColor(c);
        return &cv;
    };
    // Left: a background image under a world sprite. Right: a world sprite under a foreground image,
    // itself under a second foreground canvas of a higher order made before it.
    image("Front2", kBlue, false, 2, {128.f, 0.f});
    image("Back", kRed, true, 0, {-128.f, 0.f});
    // The sprite covers x from -1.25 to -0.75 and the red image behind it -1.5 to -0.5, which
    // leaves a red rim to sample at -1.4.
    Object("WorldLeft", {-1.f, 0.f}).AddComponent<SpriteRenderer>().SetSprite(Solid(kGreen, {0.5f, 0.5f}));
    // This sprite reaches y = 1 while the foreground images stop at 0.5, so at 0.8 only the sprite
    // is left to see.
    Object("WorldRight", {1.f, 0.f}).AddComponent<SpriteRenderer>().SetSprite(Solid(kGreen, {2.f, 2.f}));
    image("Front1", kRed, false, 1, {128.f, 0.f});
    StepFrames(1);
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.f, 0.f}), kGreen)) << "the world over the background canvas";
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.4f, 0.f}), kRed)) << "the background canvas around it";
    EXPECT_TRUE(SameColor(PixelAtWorld({1.f, 0.f}), kBlue)) << "the higher foreground order on top";
    EXPECT_TRUE(SameColor(PixelAtWorld({1.f, 0.8f}), kGreen)) << "the world outside the foreground images";
}

TEST_F(FrameTest, FlashAddsWhiteAndColourTintsAndFades) {
    AddOffscreen();
    auto& flashed = Object("Flashed", {-1.f, 2.f}).AddComponent<SpriteRenderer>();
    flashed.SetSprite(Solid(kRed));
    flashed.SetMaterialFloat("_FlashAmount", 0.75f);
    auto& plain = Object("Plain", {1.f, 2.f}).AddComponent<SpriteRenderer>();
    plain.SetSprite(Solid(kRed));
    plain.SetMaterialFloat("_FlashAmount", 0.f);
    auto& tinted = Object("Tinted", {0.f, -1.f}).AddComponent<SpriteRenderer>();
    tinted.SetSprite(Solid(Color::White()));
    tinted.SetColor({0.f, 1.f, 0.f, 0.5f});
    StepFrames(1);
    // Red is already at its maximum and stays at 1, while green and blue rise from 0 to 0.75.
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.f, 2.f}), Color(1.f, 0.75f, 0.75f)));
    EXPECT_TRUE(SameColor(PixelAtWorld({1.f, 2.f}), kRed));
    // White times the green tint is green, and an alpha of 0.5 over the black background halves
    // it.
    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, -1.f}), Color(0.f, 0.5f, 0.f)));
    EXPECT_FLOAT_EQ(flashed.GetMaterialFloat("_FlashAmount"), 0.75f);
    // A name that was never set reads as 0 instead of failing.
    EXPECT_FLOAT_EQ(flashed.GetMaterialFloat("_Unset"), 0.f);

    // The flash was drawn in the frame before, so this also shows that no earlier value sticks to
    // the renderer.
    flashed.SetMaterialFloat("_FlashAmount", 0.f);
    StepFrames(1);
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.f, 2.f}), kRed)) << "back to normal";
}

TEST_F(FrameTest, RotationAndScaleOfTheHierarchyAreDrawn) {
    AddOffscreen();
    auto& parent = Object("Parent", {0.f, 1.f});
    parent.transform().SetLocalEulerAngles({0.f, 0.f, 90.f});
    // The scale acts along the parent's own axes, before its rotation, so it lengthens the bar and
    // leaves its thickness alone.
    parent.transform().SetLocalScale({2.f, 1.f, 1.f});
    // A 1 x 0.25 bar, twice as long along the parent's x, which points up.
    Object("Bar", {}, &parent).AddComponent<SpriteRenderer>().SetSprite(Solid(kRed, {1.f, 0.25f}));
    StepFrames(1);
    // The bar is 2 units long and centred on y = 1, so it runs from y = 0 to 2; the samples sit
    // 0.1 inside both ends and 0.1 past the top.
    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, 1.9f}), kRed));
    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, 0.1f}), kRed));
    EXPECT_TRUE(SameColor(PixelAtWorld({0.f, 2.1f}), kBlack));
    // Without the rotation the bar would lie along x from -1 to 1 and cover this point.
    EXPECT_TRUE(SameColor(PixelAtWorld({0.4f, 1.f}), kBlack));
}

TEST_F(FrameTest, DisabledAndInactiveRenderersAreNotDrawnAndListsSortOnlyOnChange) {
    AddOffscreen();
    auto& a = Object("A", {-1.f, 0.f}).AddComponent<SpriteRenderer>();
    a.SetSprite(Solid(kRed));
    auto& bObj = Object("B", {1.f, 0.f});
    bObj.AddComponent<SpriteRenderer>().SetSprite(Solid(kGreen));
    // The frames before the count is taken let the sorting caused by the new renderers happen
    // first.
    StepFrames(2);
    RenderService& service = scene().Service<RenderService>();
    const auto sorts = service.sortCount();
    StepFrames(5);
    EXPECT_EQ(service.sortCount(), sorts) << "nothing changed, nothing sorted";

    // One renderer is switched off by its component and the other through its object; both ways
    // must take it off the service's list, not just hide it.
    a.SetEnabled(false);
    bObj.SetActive(false);
    StepFrames(1);
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.f, 0.f}), kBlack));
    EXPECT_TRUE(SameColor(PixelAtWorld({1.f, 0.f}), kBlack));
    EXPECT_EQ(service.renderers().size(), 0u);

    a.SetEnabled(true);
    StepFrames(1);
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.f, 0.f}), kRed));
    scene().Destroy(a.gameObject());
    StepFrames(1);
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.f, 0.f}), kBlack)) << "a destroyed renderer is gone at once";
}

// No renderer is added and no frame is stepped: layer, size and bounds are read straight from the
// component.
TEST_F(FrameTest, SortingLayerNamesAreCheckedAndBoundsFollowTheSprite) {
    auto& r = Object("S", {1.f, 2.f}).AddComponent<SpriteRenderer>();
    EXPECT_EQ(r.sortingLayerName(), "Default");
    EXPECT_THROW(r.SetSortingLayerName("Foreground"), std::invalid_argument);
    EXPECT_EQ(r.sortingLayerName(), "Default") << "a bad name changes nothing";
    r.SetSortingLayerName("Effects");
    EXPECT_EQ(r.sortingLayer(), 2);

    // The expected bounds below rest on this picture's pixel size and scale, so they have to
    // change along with the asset.
    const Sprite* stick = Asset("stick_wood_1"); // 102 x 410 pixels at 256 per unit
    r.SetSprite(stick);
    r.transform().SetLocalScale({2.f, 1.f, 1.f});
    const Bounds b = r.bounds();
    EXPECT_NEAR(b.center.x, 1.f, 1e-5f);
    EXPECT_NEAR(b.center.y, 2.f, 1e-5f);
    // The x scale of 2 doubles only the width: 2 * 102 / 256 is about 0.797, while the height
    // stays 410 / 256, about 1.602.
    EXPECT_NEAR(b.size().x, 2.f * 102.f / 256.f, 1e-5f);
    EXPECT_NEAR(b.size().y, 410.f / 256.f, 1e-5f);
    EXPECT_EQ(b.size().z, 0.f);
    // The drawn size: the sprite's own in Simple mode, the set one in Sliced mode.
    r.SetSize({3.f, 0.5f});
    EXPECT_EQ(r.size(), stick->size());
    r.SetDrawMode(SpriteDrawMode::Sliced);
    // The size set while in Simple mode was kept, and takes effect once the mode changes.
    EXPECT_EQ(r.size(), glm::vec2(3.f, 0.5f));
    // size() leaves out the object's scale and bounds() includes it: 3 * 2 = 6.
    EXPECT_NEAR(r.bounds().size().x, 6.f, 1e-5f);
}

} // namespace
