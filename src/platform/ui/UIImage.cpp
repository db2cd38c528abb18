/*
 * Draws the element's rectangle as a sprite or a flat quad, and can size the element to its
 * sprite. The UIRect gives the rectangle in local units and the transform's matrix takes it to the
 * world. Sprite measures are divided by Canvas::WorldPerUnit to become canvas units.
 */
#include "platform/ui/UIImage.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

namespace platform {

void UIImage::DescribeType(TypeBuilder<UIImage>& t) {
    t.Base<UIGraphic>().Module(TypeModule::Platform).Requires<UIRect>();
    t.Property("sprite", &UIImage::sprite, &UIImage::SetSprite);
    t.Property("sliced", &UIImage::sliced, &UIImage::SetSliced);
    t.Property("preserveAspect", &UIImage::preserveAspect, &UIImage::SetPreserveAspect);
    t.Method("SetNativeSize", &UIImage::SetNativeSize);
}

glm::vec2 UIImage::nativeSize() const { return sprite_ ? sprite_->size() / Canvas::WorldPerUnit() : glm::vec2(0.f); }

void UIImage::SetNativeSize() {
    UIRect* r = layout();
    if (!r || !sprite_) return;
    // With both anchors on one point the parent adds nothing to the size, so sizeDelta alone
    // decides it: anchors 0 and 1 both become 0.5.
    const glm::vec2 mid = (r->anchorMin() + r->anchorMax()) * 0.5f;
    r->SetAnchorMin(mid);
    r->SetAnchorMax(mid);
    r->SetSizeDelta(nativeSize());
}

void UIImage::DrawGraphic(DrawContext& ctx) {
    UIRect* r = layout();
    if (!r) return;
    const LayoutRect lr = r->rect();
    glm::vec2 min = lr.min, max = lr.max();
    if (preserveAspect_ && sprite_ && !sliced_) {
        const glm::vec2 n = sprite_->size();
        if (n.x > 0 && n.y > 0 && lr.size.x != 0 && lr.size.y != 0) {
            // The smaller ratio fits the whole sprite: 2 x 1 in a 100 x 100 rectangle gives
            // min(50, 100) = 50, drawn 100 x 50 about the centre.
            const float f = std::min(std::abs(lr.size.x) / n.x, std::abs(lr.size.y) / n.y);
            const glm::vec2 s = n * f, c = lr.center();
            min = c - s * 0.5f;
            max = c + s * 0.5f;
        }
    }
    const glm::mat4 m = transform().localToWorldMatrix();
    const Color c = drawnColor();
    if (sprite_) {
        glm::vec4 border(0.f);
        // From sprite pixels to world units, then to canvas units.
        if (sliced_) border = sprite_->border() / sprite_->pixelsPerUnit() / Canvas::WorldPerUnit();
        ctx.DrawSprite(*sprite_, m, min, max, sliced_, border, c);
    } else {
        ctx.DrawQuad(nullptr, m, min, max, {0.f, 0.f, 1.f, 1.f}, c);
    }
}

} // namespace platform
