/*
 * Combines a graphic's colour with its tint and tests points against the UIRect that its type
 * requires beside it.
 */
#include "platform/ui/UIGraphic.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UIRect.h"

namespace platform {

void UIGraphic::DescribeType(TypeBuilder<UIGraphic>& t) {
    t.Base<Component>().Module(TypeModule::Platform).Requires<UIRect>();
    t.Property("color", &UIGraphic::color, &UIGraphic::SetColor);
    t.Property("raycastTarget", &UIGraphic::raycastTarget, &UIGraphic::SetRaycastTarget);
}

Color UIGraphic::drawnColor() const { return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a}; }

UIRect* UIGraphic::layout() const {
    // The rectangle found is kept while it lives; after that the next call looks it up again.
    if (!rect_.alive()) rect_ = Ref<UIRect>(GetComponent<UIRect>());
    return rect_.tryGet();
}

bool UIGraphic::Hit(glm::vec2 worldPoint) const {
    const UIRect* r = layout();
    return r && r->ContainsWorldPoint(worldPoint);
}

} // namespace platform
