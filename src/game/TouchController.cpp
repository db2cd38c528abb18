#include "game/TouchController.h"

#include <algorithm>

#include "platform/input/Input.h"

void TouchController::Finger::DescribeType(platform::TypeBuilder<Finger>& t) {
    t.Name("TouchController.Finger").Flags(platform::TypeFlag::Serializable);
    t.Field("OnDown", &Finger::OnDown).Field("OnUp", &Finger::OnUp);
    ZINTOR_DESCRIBE_POINTER_PRESS(t, Finger);
}

void TouchController::DescribeType(platform::TypeBuilder<TouchController>& t) {
    t.Base<platform::Behaviour>().Field("Fingers", &TouchController::Fingers);
}

void TouchController::OnPhysicsStep() {
    // Slots follow positions in the touch list, not the platform's finger ids. A slot whose touch
    // vanishes from the list without an end or cancel report stays down.
    const auto touches = platform::Input::SampledTouches();
    const std::size_t n = std::min(touches.size(), Fingers.size());
    for (std::size_t i = 0; i < n; ++i) {
        const platform::Touch& touch = touches[i];
        Finger& finger = Fingers[i];
        if (!finger.IsDown() && touch.phase == platform::TouchPhase::Began) {
            finger.Down();
            finger.OnDown.Invoke();
        } else if ((finger.IsDown() && touch.phase == platform::TouchPhase::Ended) ||
                   touch.phase == platform::TouchPhase::Canceled) {
            finger.Up();
            finger.OnUp.Invoke();
        }
    }
}
