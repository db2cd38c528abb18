/*
 * Puts a text block into the world as a renderer component. The label keeps the font size, colour
 * and alignment, and leaves text, font, measuring and the picture to its TextBlock. Bounds and
 * drawing both start from LocalRect(), so they agree on where the text sits.
 */
#include "platform/render/TextLabel.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/SceneObject.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Font.h"

namespace platform {

void TextLabel::DescribeType(TypeBuilder<TextLabel>& t) {
    t.Base<WorldRenderer>().Module(TypeModule::Platform);
    t.Property("text", &TextLabel::text, &TextLabel::SetText);
    t.Property("font", &TextLabel::font, &TextLabel::SetFont);
    t.Property("fontSize", &TextLabel::fontSize, &TextLabel::SetFontSize);
    t.Property("color", &TextLabel::color, &TextLabel::SetColor);
    t.Property("alignment", &TextLabel::alignment, &TextLabel::SetAlignment);
    t.Method("Rebuild", &TextLabel::Rebuild);
}

// The default size of 10 gives a line height of 1 unit.
TextLabel::TextLabel() : block_(kRasterPixelsPerUnit) { block_.SetLineHeight(fontSize_ * kLineHeightPerFontSize); }

void TextLabel::SetFontSize(float size) {
    if (!std::isfinite(size) || size < 0.f) throw std::invalid_argument("a font size must be a number of at least 0");
    fontSize_ = size;
    block_.SetLineHeight(size * kLineHeightPerFontSize);
}

void TextLabel::Prepare(std::string_view text, float fontSize) const {
    if (!std::isfinite(fontSize) || fontSize < 0.f) throw std::invalid_argument("a font size must be a number of at least 0");
    // The probe shares this label's font, scale and size factor, so it measures at the same point
    // size; it is never drawn and makes no texture.
    TextBlock probe(kRasterPixelsPerUnit);
    probe.SetFont(block_.font());
    probe.SetLineHeight(fontSize * kLineHeightPerFontSize);
    probe.SetText(text);
    probe.Rebuild();
}

void TextLabel::LocalRect(glm::vec2& min, glm::vec2& max) const {
    const glm::vec2 s = block_.size();
    // A point box at the origin: a 4 x 1 block spans (-2, -0.5) to (2, 0.5) for MiddleCenter, and
    // (0, -1) to (4, 0) for UpperLeft.
    min = TextBlock::AlignedMin(s, alignment_, {0.f, 0.f}, {0.f, 0.f});
    max = min + s;
}

Bounds TextLabel::bounds() const {
    glm::vec2 min, max;
    LocalRect(min, max);
    return WorldBoundsOf(min, max);
}

void TextLabel::Draw(DrawContext& ctx) {
    glm::vec2 min, max;
    LocalRect(min, max);
    block_.Draw(ctx, transform().localToWorldMatrix(), min, alignment_, color_);
}

} // namespace platform
