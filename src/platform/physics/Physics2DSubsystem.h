#pragma once
// Joins the scene's 2D physics to the frame loop: one Physics2D step inside every physics step,
// after the behaviours' OnPhysicsStep and the routines waiting for the step.
#include "platform/loop/Subsystem.h"

namespace platform {

class Physics2DSubsystem final : public Subsystem {
public:
    const char* name() const override { return "physics2d"; }
    void PhysicsStep(Scene& scene) override;
    // From here on contacts end silently: nothing is told while the program winds down.
    void Shutdown(Scene& scene) override;
};

} // namespace platform
