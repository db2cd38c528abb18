#include "platform/scene/TypeRegistration.h"

#include "platform/audio/AudioTypes.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/SceneLoader.h"

namespace platform {

void RegisterAllTypes() {
    // The engine core.
    TypeOf<SceneObject>();
    TypeOf<Component>();
    TypeOf<Behaviour>();
    TypeOf<EventBase>();
    TypeOf<ObjectTemplate>();
    // The engine's facilities, with their asset kinds.
    RegisterPhysicsTypes();
    RegisterAudioTypes();
    RegisterSceneAssetKinds();
}

} // namespace platform
