#include "interface/GraphicalUserInterface.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GraphicalUserInterface::DescribeType(platform::TypeBuilder<GraphicalUserInterface>& t) { t.Base<platform::Behaviour>(); }

void GraphicalUserInterface::OnEnable() { SwitchChildren(); }

void GraphicalUserInterface::OnDisable() { SwitchChildren(); }

void GraphicalUserInterface::SwitchChildren() {
    // A tree being destroyed takes its children with it: nothing to switch.
    if (!gameObject().IsAlive() || gameObject().IsDestroyed()) return;
    const bool on = isActiveAndEnabled();
    const auto& children = transform().children();
    // Activating a child may run hooks that change the tree: re-read the count every step.
    for (std::size_t i = 0; i < children.size(); ++i) {
        platform::SceneObject& child = children[i]->gameObject();
        if (child.IsAlive()) child.SetActive(on);
    }
}

} // namespace Assets::Scripts::User::Interface::Graphics
