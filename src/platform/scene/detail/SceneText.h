#pragma once
// Part of loading scene and template files (see SceneLoader.h); not for use elsewhere.
// What every stage shares: the error, the wording of messages, and which components an object
// described in a file ends up with.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ObjectTemplate.h"
#include "platform/scene/SceneLoader.h"

namespace platform::scene_detail {

inline constexpr const char* kTemplateKind = "template";

[[noreturn]] void Fail(const SourceLocation& where, const std::string& message);
std::string Quote(std::string_view s);
std::string JoinNames(const std::vector<std::string>& names, const char* last = "or");
// " (did you mean 'x'?)" when one candidate is close, else "".
std::string Suggest(std::string_view name, const std::vector<std::string>& candidates);

// The components an object ends up with: each described one, with the components it requires
// added first when absent (as SceneObject::AddComponent does).
void AddWithRequirements(std::vector<const TypeInfo*>& have, const TypeInfo& type);
std::vector<const TypeInfo*> BuiltComponents(const ObjectDesc& d);

} // namespace platform::scene_detail
