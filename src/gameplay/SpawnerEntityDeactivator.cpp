/*
 * Deactivates an object whose collider enters this trigger if it carries a StickBlock, which leads
 * to StickBlock::OnDisable; other objects are left as they are.
 */
#include "gameplay/SpawnerEntityDeactivator.h"

#include "gameplay/StickBlock.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"

void SpawnerEntityDeactivator::DescribeType(platform::TypeBuilder<SpawnerEntityDeactivator>& t) { t.Base<platform::Behaviour>(); }

void SpawnerEntityDeactivator::OnTriggerEnter(platform::Collider2D& other) {
    platform::SceneObject& object = other.gameObject();
    if (object.GetComponent<StickBlock>() != nullptr) object.SetActive(false);
}
