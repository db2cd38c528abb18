/*
 * Names each core type through TypeOf, whose results are dropped because only the calls' effect is
 * wanted, then lets physics, audio, rendering, the interface and scene loading register their own
 * types and asset kinds in turn.
 */
#include "platform/app/EngineTypes.h"

#include "platform/audio/AudioTypes.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiTypes.h"

namespace platform {

void RegisterEngineTypes() {
    // The engine core.
    TypeOf<SceneObject>();
    TypeOf<Component>();
    TypeOf<Behaviour>();
    TypeOf<EventBase>();
    TypeOf<ObjectTemplate>();
    TypeOf<Space>();
    // The engine's facilities, with their asset kinds.
    RegisterPhysicsTypes();
    RegisterAudioTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterSceneAssetKinds();
}

} // namespace platform
