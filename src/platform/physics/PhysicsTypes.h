#pragma once
// Registers the 2D physics types (colliders, rigid body and their enums) with the type registry,
// so scene files can name them.
namespace platform {

void RegisterPhysicsTypes();

} // namespace platform
