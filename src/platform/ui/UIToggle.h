#pragma once
// An on/off switch: a click flips isOn. Its on-graphic is enabled exactly while it is on, and every
// change of isOn (a click or code) invokes onValueChanged(isOn); values set while a scene is being
// built report nothing.
#include "platform/core/Event.h"
#include "platform/ui/UISelectable.h"

namespace platform {

class UIGraphic;

class UIToggle : public UISelectable {
    ZINTOR_REFLECT(UIToggle)
public:
    Ref<UIGraphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

protected:
    void OnClick() override { SetIsOn(!isOn_); }
    void EngineEnable() override;

private:
    void ShowGraphic();
    bool isOn_ = false;
};

} // namespace platform
