#pragma once
// A button: a completed click (press and release on it, while interactable) invokes onClick.
#include "platform/core/Event.h"
#include "platform/ui/UISelectable.h"

namespace platform {

class UIButton : public UISelectable {
    ZINTOR_REFLECT(UIButton)
public:
    Event<> onClick;

protected:
    void OnClick() override { onClick.Invoke(); }
};

} // namespace platform
