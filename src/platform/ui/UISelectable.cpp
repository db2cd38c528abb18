/*
 * Keeps the interactable and pressed state and shows it as a tint on the target graphic.
 * SetInteractable, SetPressed and enabling go through UpdateTint, and Click checks again that the
 * selectable may be used.
 */
#include "platform/ui/UISelectable.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UIGraphic.h"

namespace platform {

void UISelectable::DescribeType(TypeBuilder<UISelectable>& t) {
    t.Base<Component>().Module(TypeModule::Platform);
    t.Property("interactable", &UISelectable::interactable, &UISelectable::SetInteractable);
    t.Field("targetGraphic", &UISelectable::targetGraphic)
        .Field("normalColor", &UISelectable::normalColor)
        .Field("pressedColor", &UISelectable::pressedColor)
        .Field("disabledColor", &UISelectable::disabledColor);
    t.Method("Click", &UISelectable::Click);
}

void UISelectable::SetInteractable(bool on) {
    interactable_ = on;
    if (!on) pressed_ = false;
    UpdateTint();
}

bool UISelectable::IsInteractable() const { return interactable_ && isActiveAndEnabled(); }

void UISelectable::SetPressed(bool down) {
    // A press is dropped unless interactable; a release goes through regardless.
    pressed_ = down && IsInteractable();
    UpdateTint();
}

void UISelectable::Click() {
    if (IsInteractable()) OnClick();
}

void UISelectable::EngineCreate() {
    // A target set before creation is kept.
    if (targetGraphic.isNull()) targetGraphic = Ref<UIGraphic>(GetComponent<UIGraphic>());
}

void UISelectable::EngineEnable() { UpdateTint(); }

void UISelectable::EngineDisable() {
    pressed_ = false;
    // The target may sit on another object and go on drawing, so it gets normalColor back even
    // when interactable_ is off. EngineEnable restores the tint that fits the state.
    if (UIGraphic* g = targetGraphic.tryGet()) g->SetTint(normalColor);
}

void UISelectable::UpdateTint() {
    UIGraphic* g = targetGraphic.tryGet();
    if (!g) return;
    g->SetTint(!interactable_ ? disabledColor : pressed_ ? pressedColor : normalColor);
}

} // namespace platform
