#pragma once
// The base of interface elements that draw (images, texts): a colour, whether the pointer can hit
// it (raycastTarget), and a tint that a button or toggle lays over the colour. Its rectangle is the
// UIRect on the same object (added with it).
#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/render/Tintable.h"

namespace platform {

class DrawContext;
class UIRect;

class UIGraphic : public Component, public Tintable {
    ZINTOR_REFLECT(UIGraphic)
public:
    Color color() const override { return color_; }
    void SetColor(Color c) override { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    // Multiplies the colour when drawn (buttons and toggles set it).
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    // The colour as drawn.
    Color drawnColor() const;

    UIRect* layout() const;
    // True when the world point is inside the rectangle.
    bool Hit(glm::vec2 worldPoint) const;
    virtual void DrawGraphic(DrawContext& ctx) = 0;

protected:
    Color color_ = Color::White();
    bool raycastTarget_ = true;
    Color tint_ = Color::White();

private:
    mutable Ref<UIRect> rect_;
};

} // namespace platform
