#pragma once
// What the pointer can press: buttons and toggles. While not interactable (or disabled) it takes
// no presses and tints its target graphic with disabledColor; while held under the pointer it
// shows pressedColor; otherwise normalColor. The target graphic defaults to the UIGraphic on the
// same object. UIEvents drives the presses.
#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace platform {

class UIGraphic;

class UISelectable : public Component {
    ZINTOR_REFLECT(UISelectable)
public:
    Ref<UIGraphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable, enabled and on an active object.
    bool IsInteractable() const;
    bool pressed() const { return pressed_; }

    // Pointer events from UIEvents.
    void SetPressed(bool down);
    // A completed click (press and release on this one); does nothing unless interactable.
    void Click();

protected:
    virtual void OnClick() = 0;
    void EngineCreate() override;
    void EngineEnable() override;
    void EngineDisable() override;
    void UpdateTint();

private:
    bool interactable_ = true;
    bool pressed_ = false;
};

} // namespace platform
