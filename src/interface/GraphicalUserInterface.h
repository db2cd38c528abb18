#pragma once
// The base of the interface's stage panels and clouds: when the component is enabled or disabled it
// switches every direct child of its scene object with itself (active while the component is
// active and enabled, inactive otherwise). So a panel whose object is deactivated deactivates its
// children too, and activating it again brings all of them back, including children that had been
// hidden one by one.
#include "platform/core/Behaviour.h"

namespace Assets::Scripts::User::Interface::Graphics {

class GraphicalUserInterface : public platform::Behaviour {
    ZINTOR_REFLECT(GraphicalUserInterface)
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SwitchChildren();
};

} // namespace Assets::Scripts::User::Interface::Graphics
