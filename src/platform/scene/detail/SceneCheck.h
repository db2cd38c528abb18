#pragma once
// Part of loading scene and template files (see SceneLoader.h); not for use elsewhere.
// The check stage, after a file's descriptions are parsed and before anything is built: every
// reference and binding target resolves, through one path walk (core/ScenePath), to one object
// with the component it asks for.
#include <span>

#include "platform/core/ObjectTemplate.h"

namespace platform {
class Scene;
}

namespace platform::scene_detail {

// Paths without a leading slash start at the template's root; those with one name objects of the
// scene the clone lands in and are checked only then.
void CheckTemplateReferences(const ObjectDesc& root);
// Paths start at the file's root objects, and at those `scene` (when given) already holds.
void CheckSceneReferences(std::span<const ObjectDesc> roots, const Scene* scene);

} // namespace platform::scene_detail
