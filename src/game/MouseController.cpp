#include "game/MouseController.h"

#include "platform/input/Input.h"

void MouseController::Button::DescribeType(platform::TypeBuilder<Button>& t) {
    t.Name("MouseController.Button");
    ZINTOR_DESCRIBE_POINTER_PRESS(t, Button);
}

void MouseController::DescribeType(platform::TypeBuilder<MouseController>& t) {
    t.Base<platform::Behaviour>()
        .Field("Lmb", &MouseController::Lmb, false)
        .Field("OnLmbDown", &MouseController::OnLmbDown)
        .Field("OnLmbUp", &MouseController::OnLmbUp);
}

void MouseController::OnCreate() { Lmb = Button(); }

void MouseController::OnPhysicsStep() {
    // At most one transition per step; the button is only seen at physics steps, where a press or
    // release that came and went between two steps still arrives, one step late.
    const bool held = platform::Input::SampledMouseButton(0);
    if (!Lmb.IsDown() && held) {
        Lmb.Down();
        OnLmbDown.Invoke();
        return;
    }
    if (Lmb.IsDown() && !held) {
        Lmb.Up();
        OnLmbUp.Invoke();
    }
}
