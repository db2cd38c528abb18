/*
 * Describes the 2D physics types by calling TypeOf, whose first call fills a type's description
 * and registers it; repeated calls add nothing.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/RigidBody2D.h"

namespace platform {

void RegisterPhysicsTypes() {
    TypeOf<Collider2D>();
    TypeOf<BoxCollider2D>();
    TypeOf<CircleCollider2D>();
    TypeOf<RigidBody2D>();
    TypeOf<BodyType>();
    TypeOf<ForceMode>();
}

} // namespace platform
