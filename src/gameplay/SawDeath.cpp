#include "gameplay/SawDeath.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

void SawDeath::DescribeType(platform::TypeBuilder<SawDeath>& t) { t.Base<platform::Behaviour>(); }

void SawDeath::OnPhysicsStep() {
    // Destroyed pieces stay listed as children until the end of the frame: count the live ones.
    const auto& children = transform().children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i]->gameObject().IsAlive()) return;
    scene().Destroy(gameObject());
}
