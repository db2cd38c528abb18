// World text: its bounds come from the font's metrics at once, and match what is drawn.
#include "RenderFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/TextLabel.h"
#include "support/AllocationCounter.h"

using namespace platform;
using render_test::RenderTest;

namespace {
// Measures world text with no renderer at all, then draws it offscreen and compares the pixels
// with the measured bounds. Labels come from one helper that sets font, text and size. The
// measuring tests read the bounds straight after a setter, with no frame in between, because a
// label has to be up to date at once. The drawing tests add the offscreen renderer first and step
// at least one frame before they look at pixels or at how often the text was rendered.
class TextLabelTest : public RenderTest {
protected:
    TextLabel& Label(const std::string& text, float size, glm::vec2 at = {0.f, 0.f}) {
        auto& l = Object("Label", at).AddComponent<TextLabel>();
        l.SetFont(FontAsset());
        l.SetText(text);
        l.SetFontSize(size);
        return l;
    }
};

TEST_F(TextLabelTest, LineHeightIsATenthOfTheSizeTimesTheScaleAndWidthGrowsWithTheText) {
    // No renderer at all: metrics need no window.
    TextLabel& l = Label("Hello", 5.f, {1.f, 2.f});
    const Bounds one = l.bounds();
    EXPECT_FLOAT_EQ(one.size().y, 0.5f);
    EXPECT_GT(one.size().x, 0.5f);
    EXPECT_NEAR(one.center.x, 1.f, 1e-5f) << "MiddleCenter: centred on the object";
    EXPECT_NEAR(one.center.y, 2.f, 1e-5f);

    l.SetText("HelloHello");
    EXPECT_NEAR(l.bounds().size().x, 2.f * one.size().x, 0.02f * one.size().x) << "twice the text, twice as wide";
    l.SetText("Hello\nHello\nHi");
    // Three lines of 0.5 each; the width below is that of "Hello", the widest of them.
    EXPECT_FLOAT_EQ(l.bounds().size().y, 1.5f) << "three lines";
    EXPECT_NEAR(l.bounds().size().x, one.size().x, 1e-4f) << "as wide as the widest line";
    EXPECT_EQ(l.lineCount(), 3);

    l.SetText("Hello");
    l.SetFontSize(10.f);
    EXPECT_FLOAT_EQ(l.bounds().size().y, 1.f);
    EXPECT_NEAR(l.bounds().size().x, 2.f * one.size().x, 0.03f * one.size().x) << "twice the size, twice as wide";

    l.transform().SetLocalScale({2.f, 3.f, 1.f});
    // Size 10 gives a line of 1 unit, times the vertical scale of 3. The width uses the horizontal
    // scale of 2 on textSize, which is unscaled.
    EXPECT_FLOAT_EQ(l.bounds().size().y, 3.f);
    EXPECT_NEAR(l.bounds().size().x, 2.f * l.textSize().x, 1e-4f);
}

TEST_F(TextLabelTest, EveryChangeIsMeasuredAtOnce) {
    TextLabel& l = Label("X", 8.f);
    const float narrow = l.bounds().size().x;
    // As a popup does: text, size and colour set, rebuilt, bounds read in the same step.
    l.SetText(":O :O :O");
    l.Rebuild();
    EXPECT_GT(l.bounds().size().x, 3.f * narrow);
    l.SetText("");
    EXPECT_EQ(l.bounds().size(), glm::vec3(0.f)) << "no text, no extent";
    EXPECT_EQ(l.lineCount(), 0);
}

// Pairs an alignment with the edge or middle of the bounds that should lie on the object's
// position.
struct AlignCase {
    TextAlignment alignment;
    int col; // -1 left edge on the position, 0 centred, 1 right edge
    int row; // 1 top edge on the position, 0 centred, -1 bottom edge
};

class TextAlignmentTest : public TextLabelTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignmentTest, AlignmentSaysWhichPointSitsOnThePosition) {
    const AlignCase c = GetParam();
    TextLabel& l = Label("Wide text", 4.f, {0.5f, -1.f});
    l.SetAlignment(c.alignment);
    const Bounds b = l.bounds();
    // Picks the coordinate that the alignment pins down. For UpperLeft, with col -1 and row 1,
    // that is the left edge and the top edge, which must be at 0.5 and -1.
    const float x = c.col < 0 ? b.min().x : c.col > 0 ? b.max().x : b.center.x;
    const float y = c.row > 0 ? b.max().y : c.row < 0 ? b.min().y : b.center.y;
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    EXPECT_NEAR(y, -1.f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(All, TextAlignmentTest,
                         ::testing::Values(AlignCase{TextAlignment::UpperLeft, -1, 1}, AlignCase{TextAlignment::UpperCenter, 0, 1},
                                           AlignCase{TextAlignment::UpperRight, 1, 1}, AlignCase{TextAlignment::MiddleLeft, -1, 0},
                                           AlignCase{TextAlignment::MiddleCenter, 0, 0},
                                           AlignCase{TextAlignment::MiddleRight, 1, 0}, AlignCase{TextAlignment::LowerLeft, -1, -1},
                                           AlignCase{TextAlignment::LowerCenter, 0, -1},
                                           AlignCase{TextAlignment::LowerRight, 1, -1}));

TEST_F(TextLabelTest, DrawnTextFillsItsBounds) {
    AddOffscreen();
    TextLabel& l = Label("Bounds", 6.f, {0.2f, 0.7f});
    l.SetColor(Color::White());
    StepFrames(1);
    // The lit pixels' box, in world units.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    const float px = 1.f / 32.f;
    // Samples the area around the label in steps of 1/32 unit and widens the box with each lit
    // point.
    for (float y = -2.f; y <= 3.f; y += px)
        for (float x = -2.8f; x <= 2.8f; x += px)
            if (PixelAtWorld({x, y}).r > 0.3f) {
                lo[0] = std::min(lo[0], x);
                lo[1] = std::min(lo[1], y);
                hi[0] = std::max(hi[0], x);
                hi[1] = std::max(hi[1], y);
            }
    const Bounds b = l.bounds();
    // The box starts inside out, so if no point was lit, lo is still above hi and the test stops
    // here.
    ASSERT_LT(lo[0], hi[0]) << "something was drawn";
    // Glyphs sit inside the line box with the font's side bearings and ascent/descent gaps.
    EXPECT_GE(lo[0], b.min().x - 2 * px);
    // Two sample steps of slack on each side, as lit points are only found on the sampling grid.
    EXPECT_LE(hi[0], b.max().x + 2 * px);
    EXPECT_GE(lo[1], b.min().y - 2 * px);
    EXPECT_LE(hi[1], b.max().y + 2 * px);
    EXPECT_GT(hi[0] - lo[0], 0.9f * b.size().x) << "the text spans its width";
    // This font's capitals are about 0.45 of its line distance.
    EXPECT_GT(hi[1] - lo[1], 0.35f * b.size().y) << "the glyphs are not squashed";
}

TEST_F(TextLabelTest, PictureIsRenderedOnlyWhenTheTextChanges) {
    AddOffscreen();
    TextLabel& l = Label("12", 5.f);
    StepFrames(1);
    const auto first = l.block().rasterCount();
    EXPECT_EQ(first, 1u);
    // Frames without a change must reuse the picture.
    StepFrames(10);
    l.SetColor({1.f, 0.f, 0.f, 0.5f});
    // Setting the text it already has must not count as a change.
    l.SetText("12");
    StepFrames(3);
    EXPECT_EQ(l.block().rasterCount(), first) << "same text, colour is only a tint";
    l.SetText("13");
    StepFrames(3);
    EXPECT_EQ(l.block().rasterCount(), first + 1);
    // A new size needs new glyph shapes, so unlike the colour it costs one more rendering.
    l.SetFontSize(6.f);
    StepFrames(1);
    EXPECT_EQ(l.block().rasterCount(), first + 2);
}

TEST_F(TextLabelTest, BadSizesAreRefusedAndTheDefaultFontIsUsedWhenNoneIsSet) {
    // Made without the Label helper, because that would set a font.
    auto& l = Object("Plain").AddComponent<TextLabel>();
    EXPECT_THROW(l.SetFontSize(-1.f), std::invalid_argument);
    // NaN compares false with everything, so a plain test for a negative size would let it
    // through.
    EXPECT_THROW(l.SetFontSize(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_FLOAT_EQ(l.fontSize(), 10.f) << "unchanged";
    l.SetText("A");
    // The label's own font stays null; the default is used without being stored as its setting.
    EXPECT_EQ(l.font(), nullptr);
    ASSERT_NE(l.block().effectiveFont(), nullptr) << "the first font of assets/fonts";
    // The untouched size of 10 gives a line of exactly 1 unit.
    EXPECT_FLOAT_EQ(l.bounds().size().y, 1.f);
}

} // namespace

// Texts are measured once per text and size: shown again, at sizes in any order, a text's width is
// what it was, nothing is measured again and no heap call is made; a number never shown before
// finds its digits' glyphs already loaded. Past the remembered texts the oldest are measured anew,
// to the same widths.
TEST_F(TextLabelTest, TextsShownAgainAreNotMeasuredAgainNorTouchTheHeap) {
    using testing_support::g_allocations;
    using testing_support::g_counting;
    struct Shown {
        const char* text;
        float size;
    };
    const Shown shown[] = {{":O", 5.f}, {"X", 8.f}, {"12", 5.f}, {"X:", 5.f}, {"12", 8.f}, {"BEST", 3.f}};
    TextLabel& l = Label("", 5.f);
    std::vector<float> widths;
    for (const Shown& s : shown) {
        l.SetFontSize(s.size);
        l.SetText(s.text);
        widths.push_back(l.textSize().x);
    }
    const Font& font = *FontAsset();
    const long measured = font.measureCount();
    g_allocations = 0;
    g_counting = true;
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < std::size(shown); ++i) {
            const std::size_t k = (i * 5 + static_cast<std::size_t>(round)) % std::size(shown); // another order
            l.SetFontSize(shown[k].size);
            l.SetText(shown[k].text);
            EXPECT_FLOAT_EQ(l.textSize().x, widths[k]) << shown[k].text << " at " << shown[k].size;
        }
    // A number not shown before, at a size in use: measured, with the glyphs already there.
    l.SetFontSize(5.f);
    l.SetText("9087");
    const float fresh = l.textSize().x;
    g_counting = false;
    EXPECT_EQ(font.measureCount(), measured + 1);
    if (testing_support::CountsMallocCalls()) EXPECT_EQ(g_allocations, 0);
    EXPECT_GT(fresh, widths[2]);

    // More texts than are remembered: the first ones are measured again, to the same widths.
    for (std::size_t i = 0; i < Font::kMeasuredTexts; ++i) {
        l.SetText("n" + std::to_string(i));
        (void)l.textSize();
    }
    const long before = font.measureCount();
    l.SetFontSize(shown[0].size);
    l.SetText(shown[0].text);
    EXPECT_FLOAT_EQ(l.textSize().x, widths[0]);
    EXPECT_EQ(font.measureCount(), before + 1);
}
