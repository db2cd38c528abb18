/*
 * Draws a text block placed inside the element's layout rectangle. The setters pass text, font and
 * size on to the TextBlock, while DrawGraphic works out the position on each call from the block's
 * current size, the alignment and the rectangle, so no position is stored.
 */
#include "platform/ui/UIText.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Font.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

namespace platform {

void UIText::DescribeType(TypeBuilder<UIText>& t) {
    t.Base<UIGraphic>().Module(TypeModule::Platform).Requires<UIRect>();
    t.Property("text", &UIText::text, &UIText::SetText);
    t.Property("font", &UIText::font, &UIText::SetFont);
    t.Property("fontSize", &UIText::fontSize, &UIText::SetFontSize);
    t.Property("alignment", &UIText::alignment, &UIText::SetAlignment);
    t.Method("Rebuild", &UIText::Rebuild);
}

// Pictures at the world labels' density: canvas units are 10/1280 world units on the reference camera.
UIText::UIText() : block_(TextLabel::kRasterPixelsPerUnit * 10.f / Canvas::kReferenceHeight) {
    raycastTarget_ = false;
    block_.SetLineHeight(40.f);
}

void UIText::DrawGraphic(DrawContext& ctx) {
    // Without a layout there is no rectangle to align to, so nothing is drawn.
    UIRect* r = layout();
    if (!r) return;
    const LayoutRect lr = r->rect();
    const glm::vec2 min = TextBlock::AlignedMin(block_.size(), alignment_, lr.min, lr.max());
    block_.Draw(ctx, transform().localToWorldMatrix(), min, alignment_, drawnColor());
}

} // namespace platform
