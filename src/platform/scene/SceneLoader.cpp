#include "platform/scene/SceneLoader.h"

// Loading runs in stages, each in its own file: SceneYaml reads a file within bounds, SceneParse
// turns its YAML into object descriptions (types, fields, values and assets resolved, each with
// its place), SceneCheck resolves every reference and binding target, and Scene::Instantiate and
// Scene::Clone build objects from the descriptions (create, apply values, bind events). Templates
// a file mentions are parsed and checked within the same load.
#include <filesystem>
#include <memory>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/detail/SceneCheck.h"
#include "platform/scene/detail/SceneParse.h"
#include "platform/scene/detail/SceneText.h"
#include "platform/scene/detail/SceneYaml.h"

namespace platform {
using namespace scene_detail;
namespace {

void ParseTemplateInto(ObjectTemplate& t, std::string_view path, Transaction& txn);

// Parses the templates mentioned so far (and those they mention) into their shells.
void Drain(Transaction& txn) {
    for (std::size_t i = 0; i < txn.pending.size(); ++i) {
        const PendingTemplate p = txn.pending[i];
        try {
            ParseTemplateInto(*p.shell, "templates/" + p.name + ".yaml", txn);
        } catch (const SceneLoadError& e) {
            if (p.usedAt.line <= 0) throw;
            throw SceneLoadError(e.where(),
                                 e.message() + " (in the template " + Quote(p.name) + " used at " + p.usedAt.ToString() + ")");
        }
    }
}

// Runs one load; when it fails, the templates it added to the asset database are taken out again
// (they may be half-parsed, and only this load's own objects point at them).
template <class Fn> auto RunLoad(Fn&& fn) {
    RegisterSceneAssetKinds();
    Transaction txn;
    try {
        auto result = fn(txn);
        Drain(txn);
        CheckTemplateKinds(txn);
        return result;
    } catch (...) {
        for (const std::string& name : txn.created) AssetDatabase::Get().Forget(kTemplateKind, name);
        throw;
    }
}

void ParseTemplateInto(ObjectTemplate& t, std::string_view path, Transaction& txn) {
    const YamlFile f = ReadYaml(path);
    if (t.name.empty()) t.name = std::filesystem::path(path).stem().string();
    t.root = ParseTemplateDocument(f, t.name, txn);
    t.where = t.root.where;
    CheckTemplateReferences(t.root);
    // Values a setter refuses show now, not at the first clone mid-game. Only located errors count:
    // anything else the scratch build runs into (it has no engine around it) is left to the clone.
    try {
        Scene::TryBuild(t);
    } catch (const SceneLoadError&) {
        throw;
    } catch (const TemplateError& e) {
        throw SceneLoadError(e.where(), e.message());
    } catch (const std::exception&) {}
}

SceneFile ParseSceneFile(std::string_view path, Transaction& txn, const Scene* scene) {
    const YamlFile f = ReadYaml(path, true);
    SceneFile out = ParseSceneDocument(f, txn);
    CheckSceneReferences(out.objects, scene);
    return out;
}

} // namespace

void RegisterSceneAssetKinds() {
    AssetDatabase& db = AssetDatabase::Get();
    if (db.HasKind(kTemplateKind)) return;
    db.RegisterKind<ObjectTemplate>(kTemplateKind, [](AssetDatabase&, const std::string& name) -> std::shared_ptr<ObjectTemplate> {
        // Asked for directly (not from a file): the template and everything it mentions.
        return RunLoad([&](Transaction& txn) {
            MentionTemplate(name, SourceLocation{"templates/" + name + ".yaml", 0, 0}, txn);
            return txn.pending.front().shell;
        });
    });
}

const ObjectTemplate& LoadTemplate(const std::string& name) {
    RegisterSceneAssetKinds();
    const ObjectTemplate* t = AssetDatabase::Get().Get<ObjectTemplate>(kTemplateKind, name);
    if (!t) throw SceneLoadError(SourceLocation{}, "no template named " + Quote(name));
    return *t;
}

ObjectTemplate LoadTemplateFile(std::string_view path) {
    ObjectTemplate t;
    RunLoad([&](Transaction& txn) {
        ParseTemplateInto(t, path, txn);
        return 0;
    });
    return t;
}

SceneFile LoadSceneFile(std::string_view path) {
    return RunLoad([&](Transaction& txn) { return ParseSceneFile(path, txn, nullptr); });
}

std::vector<SceneObject*> LoadScene(std::string_view path, Scene& scene) {
    const SceneFile file = RunLoad([&](Transaction& txn) { return ParseSceneFile(path, txn, &scene); });
    const std::size_t before = scene.objects().size();
    try {
        return scene.Instantiate(file.objects);
    } catch (...) {
        // Nothing of a scene that failed half-way stays: every object made since (the file's
        // trees, and whatever their creation hooks made) goes.
        for (std::size_t i = before; i < scene.objects().size(); ++i) {
            SceneObject* o = scene.objects()[i].get();
            if (o->IsDestroyed()) continue;
            try {
                scene.Destroy(*o);
            } catch (...) {
                // The first error is the one to report.
            }
        }
        throw;
    }
}

} // namespace platform
