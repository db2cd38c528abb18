/*
 * Hands out shared assets by kind and name. Load finds the kind's entry, runs its loader on a
 * cache miss, keeps the result and returns a typed raw pointer to it, so a kind has to be
 * registered before Load or PutRaw can use it. The caches share ownership of the objects, and
 * dropping an entry can leave earlier pointers dangling. Resolve is a separate service that turns
 * a relative path into a file path under the root.
 */
#include "platform/scene/AssetDatabase.h"

#include <cstdlib>

#include "platform/core/EngineContext.h"

#ifndef ZINTOR_SOURCE_ASSETS
#define ZINTOR_SOURCE_ASSETS "assets"
#endif

namespace platform {

// One per engine run: what one run loaded is not seen by the next.
AssetDatabase& AssetDatabase::Get() { return EngineContext::Current().Get<AssetDatabase>(); }

std::filesystem::path AssetDatabase::DefaultRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("ZINTOR_ASSETS"); env && *env) return env;
    return ZINTOR_SOURCE_ASSETS;
}

void AssetDatabase::SetRoot(std::filesystem::path root) {
    // The error_code form reports a filesystem failure without throwing, and the path is then kept
    // as given. The canonical form matters because Resolve compares the root with a canonical
    // path, element by element.
    std::error_code ec;
    auto canon = std::filesystem::weakly_canonical(root, ec);
    root_ = ec ? std::move(root) : std::move(canon);
    Clear();
}

std::filesystem::path AssetDatabase::Resolve(std::string_view relative) const {
    if (root_.empty()) const_cast<AssetDatabase*>(this)->SetRoot(DefaultRoot());
    const std::filesystem::path rel(relative);
    if (relative.empty()) throw AssetError("an empty asset path");
    // The last two tests matter on Windows, where "C:x" and "\x" are not absolute, yet joining
    // them to the root would replace part or all of it.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        throw AssetError("the asset path '" + std::string(relative) + "' must be relative to the assets folder");
    std::error_code ec;
    // The weak form accepts a file that does not exist, so a missing file is left for whoever
    // opens it.
    const std::filesystem::path full = std::filesystem::weakly_canonical(root_ / rel, ec);
    if (ec) throw AssetError("the asset path '" + std::string(relative) + "' cannot be resolved: " + ec.message());
    // Inside the folder, after "..", "." and links are resolved.
    auto r = root_.begin();
    auto f = full.begin();
    // Whole elements are compared, not characters: with the root /a/assets, "../assets2/x" becomes
    // /a/assets2/x and fails at assets2, though a text prefix test would pass it.
    for (; r != root_.end(); ++r, ++f) {
        if (r->empty()) continue;
        if (f == full.end() || *f != *r)
            throw AssetError("the asset path '" + std::string(relative) + "' leaves the assets folder");
    }
    return full;
}

void AssetDatabase::RegisterKind(const std::string& kind, const TypeInfo& pointerType, Loader loader) {
    Kind& k = kinds_[kind];
    k.pointerType = &pointerType;
    k.loader = std::move(loader);
    k.cache.clear();
}

void AssetDatabase::UnregisterKind(std::string_view kind) {
    auto it = kinds_.find(kind);
    if (it != kinds_.end()) kinds_.erase(it);
}

bool AssetDatabase::HasKind(std::string_view kind) const { return kinds_.find(kind) != kinds_.end(); }

const TypeInfo* AssetDatabase::PointerTypeOf(std::string_view kind) const {
    auto it = kinds_.find(kind);
    return it == kinds_.end() ? nullptr : it->second.pointerType;
}

std::vector<std::string> AssetDatabase::Kinds() const {
    std::vector<std::string> out;
    for (const auto& [name, _] : kinds_) out.push_back(name);
    return out;
}

bool AssetDatabase::IsLoaded(std::string_view kind, std::string_view name) const {
    auto it = kinds_.find(kind);
    return it != kinds_.end() && it->second.cache.find(name) != it->second.cache.end();
}

void AssetDatabase::Forget(std::string_view kind, std::string_view name) {
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) return;
    auto c = it->second.cache.find(name);
    if (c != it->second.cache.end()) it->second.cache.erase(c);
}

Value AssetDatabase::Load(std::string_view kind, const std::string& name) {
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) throw AssetError("there is no asset kind '" + std::string(kind) + "'");
    // Map references survive insertions, so a loader may register other kinds or load other assets
    // while this one is in use.
    Kind& k = it->second;
    auto c = k.cache.find(name);
    if (c == k.cache.end()) {
        if (!k.loader) throw AssetError("no " + std::string(kind) + " named '" + name + "'");
        std::shared_ptr<void> asset = k.loader(*this, name);
        if (!asset) throw AssetError("no " + std::string(kind) + " named '" + name + "'");
        // If the loader itself stored an asset under this name while running, emplace keeps that
        // one and drops the new object.
        c = k.cache.emplace(name, std::move(asset)).first;
    }
    return k.pointerType->pointerFrom(c->second.get());
}

void AssetDatabase::PutRaw(const std::string& kind, const std::string& name, std::shared_ptr<void> asset) {
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) throw AssetError("there is no asset kind '" + kind + "'");
    it->second.cache[name] = std::move(asset);
}

void AssetDatabase::Clear() {
    for (auto& [_, k] : kinds_) k.cache.clear();
}

} // namespace platform
