#pragma once
// Tracks up to Fingers.size() touches, one slot per position in the platform's touch list, once
// per physics step, and raises each slot's events on its presses and releases.
#include <vector>

#include "game/PointerPress.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

class TouchController : public platform::Behaviour {
    ZINTOR_REFLECT(TouchController)
public:
    class Finger : public PointerPress {
        ZINTOR_REFLECT_PLAIN(Finger)
    public:
        platform::Event<> OnDown;
        platform::Event<> OnUp;
    };

    std::vector<Finger> Fingers;

    void OnPhysicsStep() override;
};
