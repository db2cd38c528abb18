#pragma once
// Part of loading scene and template files (see SceneLoader.h); not for use elsewhere.
// The parse stage: a file's YAML document as object descriptions with their marks. Every type,
// field, value kind and asset is resolved here, against the type registry and the asset
// database, so a mistake names the place it was written; references are left as paths for the
// check stage.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ObjectTemplate.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/detail/SceneYaml.h"

namespace platform::scene_detail {

struct PendingTemplate {
    std::string name;
    std::shared_ptr<ObjectTemplate> shell;
    SourceLocation usedAt;
};

// A field that takes templates of one kind, and the template a file gave it.
struct TemplateKindCheck {
    const ObjectTemplate* given = nullptr;
    const TypeInfo* owner = nullptr;
    const MemberInfo* member = nullptr;
    SourceLocation at;
};

struct Transaction {
    std::vector<std::string> created; // template names this load put into the asset database
    std::vector<PendingTemplate> pending;
    std::vector<TemplateKindCheck> kindChecks; // run once every template of the load is parsed
};

// Every template given to a field that takes one kind is of that kind, or a load error at the
// reference.
void CheckTemplateKinds(const Transaction& txn);

// The template file's one object (named `name` unless it says `name:`).
ObjectDesc ParseTemplateDocument(const YamlFile& f, const std::string& name, Transaction& txn);
// The scene file: its preloaded templates and root objects.
SceneFile ParseSceneDocument(const YamlFile& f, Transaction& txn);
// The template `name`: shared when loaded, else a shell in the asset database that the load
// fills in (Transaction::pending) before it ends.
const ObjectTemplate* MentionTemplate(const std::string& name, const SourceLocation& at, Transaction& txn);

} // namespace platform::scene_detail
