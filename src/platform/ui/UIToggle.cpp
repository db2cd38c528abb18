/*
 * Keeps an on/off flag and its graphic in step: both setters and EngineEnable end up in
 * ShowGraphic, which copies the flag to the graphic if there is one.
 */
#include "platform/ui/UIToggle.h"

#include "platform/ui/UIGraphic.h"

namespace platform {

void UIToggle::DescribeType(TypeBuilder<UIToggle>& t) {
    t.Base<UISelectable>().Module(TypeModule::Platform);
    t.Property("isOn", &UIToggle::isOn, &UIToggle::SetIsOn);
    t.Field("graphic", &UIToggle::graphic).Field("onValueChanged", &UIToggle::onValueChanged);
    t.Method("SetIsOnWithoutNotify", &UIToggle::SetIsOnWithoutNotify);
}

void UIToggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the event goes out, so a listener that reads isOn sees the new value.
    isOn_ = on;
    ShowGraphic();
    if (created()) onValueChanged.Invoke(isOn_);
}

void UIToggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void UIToggle::EngineEnable() {
    UISelectable::EngineEnable();
    ShowGraphic();
}

void UIToggle::ShowGraphic() {
    if (UIGraphic* g = graphic.tryGet()) g->SetEnabled(isOn_);
}

} // namespace platform
