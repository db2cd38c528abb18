#pragma once
// An interface picture: a sprite stretched over the element's rectangle (or nine-sliced, keeping
// its corners at the sprite's own size), or, without a sprite, a flat rectangle of its colour.
// One sprite pixel is (pixelsPerUnit / 256) x half a canvas unit, so art drawn for a 2560-tall
// canvas shows at its natural size.
#include "platform/render/Sprite.h" // whole, for code that reflects its own `const Sprite*` fields
#include "platform/ui/UIGraphic.h"

namespace platform {

class UIImage : public UIGraphic {
    ZINTOR_REFLECT(UIImage)
public:
    const Sprite* sprite() const { return sprite_; }
    void SetSprite(const Sprite* s) { sprite_ = s; }
    bool sliced() const { return sliced_; }
    void SetSliced(bool on) { sliced_ = on; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }

    // The sprite's natural size in canvas units.
    glm::vec2 nativeSize() const;
    // Sizes the rectangle to the sprite's natural size (the anchors collapse onto their middle).
    void SetNativeSize();

    void DrawGraphic(DrawContext& ctx) override;

private:
    const Sprite* sprite_ = nullptr;
    bool sliced_ = false;
    bool preserveAspect_ = false;
};

} // namespace platform
