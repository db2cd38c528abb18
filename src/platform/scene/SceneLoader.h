#pragma once
// Scene and template files: hand-written YAML under assets/, read into the object descriptions
// that Scene::Instantiate and Scene::Clone build from. Types are known only through the type
// registry, so every component and enum a file names must have been described first
// (RegisterEngineTypes in platform/app/EngineTypes.h, plus the game's own).
//
// A scene file (assets/scenes/Name.yaml):
//
//   templates: [Saw, Block]          # optional: loaded up front, so a broken one stops the load
//   objects:                         # the root objects, in order
//     - name: UI
//       active: true                 # default true
//       transform:                   # each key optional
//         position: [0, 2]           # [x, y] or [x, y, z]
//         rotation: 90               # a z angle in degrees, or Euler degrees [x, y, z]
//         scale: [1, 1]              # [x, y] (z = 1), [x, y, z], or one number for all three
//       components:
//         - type: Zintor             # a registered component type, short or full name
//           enabled: false           # default true
//           speed: 2.5               # serialized fields and public properties with setters
//           sawTemplate: {template: Saw}
//           startLocation: /UI/Start
//           onDeath:                 # an Event member: its bindings
//             - {target: /UI/Overlay, component: Panel, method: Show}
//             - {target: /UI/Overlay, component: Panel, method: SetScore, argument: 0}
//       children:
//         - name: Start
//
// A template file (assets/templates/Name.yaml) is one object in the same form; its root is named
// after the file unless it says `name:`. Inside a template a path without a leading slash starts
// at the template's root ("Arm/Hand"; "" is the root itself); paths with a leading slash name
// objects of the scene the clone lands in and are checked only then.
//
// Values follow the member's declared type:
//   bool            true / false
//   integers        whole numbers within the type's range (0x1F allowed)
//   float, double   numbers
//   string          any scalar; nothing (`text:`) is the empty string
//   enums           a value name: `stage: InGame`
//   Vector2/3/4     [x, y], [x, y(, z)], [x, y(, z(, w))]; missing components are 0
//   Color           [r, g, b(, a)] in 0..1, or "#rrggbb" / "#rrggbbaa" (quoted: # starts a comment)
//   Quaternion      a z angle in degrees, or Euler degrees [x, y, z]
//   lists           a YAML list of element values (replaces the list)
//   plain classes   a map of their fields, written in place (the class has TypeFlag::Serializable)
//   Ref<T>          a path: "/UI/Overlay/Back", or {path: ..., component: TypeName}; for a
//                   component type T the first component of that type on the object
//   asset pointers  {template: Name}, {sprite: name}, {clip: name}, {font: name}, ... one key: the
//                   asset kind registered with the AssetDatabase
//   Event members   a list of {target: path, component: Type (omit for the object itself),
//                   method: Name, argument: constant (omit to pass the event's own arguments)}
// `~` (nothing) leaves a reference or asset pointer empty.
//
// Only serialized fields (TypeBuilder::Field, or PrivateField(..., true)) and public properties
// with a setter can be set; `type` and `enabled` are the component's own keys.
//
// Every mistake is a SceneLoadError naming the file, the line and column (1-based) and what was
// expected: bad YAML, unknown keys, types and fields, values of the wrong kind, references that
// resolve to nothing or pass through two siblings of the same name, missing assets, asset paths
// that leave assets/, a required member (TypeBuilder::Required) missing or `~`, a number outside
// its member's bounds (TypeBuilder::Min/Max: counts that size allocations). A file is parsed and
// checked in full before anything is built; a value a setter refuses while building is a
// TemplateError at the value's place.
//
// Bounds: a file is at most 4 MiB and stands for at most 250,000 YAML nodes with every alias
// expanded, and 20,000 objects; nesting stops at 128 levels (see SceneYaml.h).
//
// Templates load once, on first mention, and are shared through the AssetDatabase kind
// "template"; templates may mention each other in any pattern, cycles included. A load that fails
// leaves no template of its own behind in the database.
//
// What a back end provides: none; the files are read through the asset database (AssetDatabase),
// which resolves paths inside assets/ for the desktop and for the page's preloaded files alike.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ObjectTemplate.h"

namespace platform {

class Scene;
class SceneObject;

class SceneLoadError : public TemplateError {
public:
    using TemplateError::TemplateError;
};

struct SceneFile {
    std::string file; // the file, as messages name it
    std::vector<const ObjectTemplate*> templates; // the preloaded templates, in file order
    std::vector<ObjectDesc> objects; // the root objects, in file order
};

// Registers the asset kind "template" (assets/templates/Name.yaml -> const ObjectTemplate*).
// Calling it again does nothing. The loading functions below call it themselves.
void RegisterSceneAssetKinds();

// The template assets/templates/<name>.yaml, loaded once and shared (the "template" asset).
const ObjectTemplate& LoadTemplate(const std::string& name);

// A template file by its path under assets/ ("templates/Saw.yaml"), as a fresh copy. The templates
// it mentions are shared through the asset database as usual.
ObjectTemplate LoadTemplateFile(std::string_view path);

// A scene file by its path under assets/ ("scenes/Main.yaml"), parsed and checked. References
// are checked against the file's own objects.
SceneFile LoadSceneFile(std::string_view path);

// Loads the scene file and builds it into the scene; absolute references may also name objects
// the scene already holds. Nothing is built when the file has a mistake; when building fails
// half-way (a creation hook throws), whatever was built is destroyed before the error goes on.
// Returns the new root objects.
std::vector<SceneObject*> LoadScene(std::string_view path, Scene& scene);

} // namespace platform
