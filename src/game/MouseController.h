#pragma once
// Tracks the primary mouse button (on a touch screen, the primary touch) once per physics step and
// raises an event on each press and release.
#include "game/PointerPress.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

class MouseController : public platform::Behaviour {
    ZINTOR_REFLECT(MouseController)
public:
    class Button : public PointerPress {
        ZINTOR_REFLECT_PLAIN(Button)
    };

    // The primary button's record; made anew on creation.
    Button Lmb;
    platform::Event<> OnLmbDown;
    platform::Event<> OnLmbUp;

    void OnCreate() override;
    void OnPhysicsStep() override;
};
