#pragma once
// The asset database: every asset under assets/ is loaded once, on first request, and shared.
// Facilities register a loader per kind ("sprite", "clip", "font", "template", ...); the scene
// loader asks for assets by kind and name and gets a Value holding a typed pointer
// (`const Sprite*`, `const AudioClip*`, ...). Paths never leave the assets folder.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace platform {

class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AssetDatabase {
public:
    // Loads the asset `name` of a kind; returns it owned by a shared_ptr (its deleter frees it).
    using Loader = std::function<std::shared_ptr<void>(AssetDatabase& db, const std::string& name)>;

    static AssetDatabase& Get();

    // The assets folder: $ZINTOR_ASSETS, else the folder the build was made from.
    static std::filesystem::path DefaultRoot();
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }

    // A path relative to the assets folder -> the file. Absolute paths and paths that leave the
    // folder (through "..", or a link pointing outside) raise AssetError.
    std::filesystem::path Resolve(std::string_view relative) const;

    // `pointerType` is the type of the pointer the loader's object is handed out as, e.g.
    // TypeOf<const Sprite*>(). A kind registered again replaces the loader (its cache is cleared).
    void RegisterKind(const std::string& kind, const TypeInfo& pointerType, Loader loader);
    template <class T>
    void RegisterKind(const std::string& kind, std::function<std::shared_ptr<T>(AssetDatabase&, const std::string&)> load) {
        RegisterKind(kind, TypeOf<const T*>(),
                     [load](AssetDatabase& db, const std::string& n) -> std::shared_ptr<void> { return load(db, n); });
    }
    // Removes a kind with its cache (tests that stand in for a facility's kind). Pointers handed out
    // for its assets dangle afterwards.
    void UnregisterKind(std::string_view kind);
    bool HasKind(std::string_view kind) const;
    const TypeInfo* PointerTypeOf(std::string_view kind) const;
    // The registered kinds, in name order (for messages).
    std::vector<std::string> Kinds() const;

    // The asset as a Value of the kind's pointer type; loaded on first request, shared after.
    // Raises AssetError when the kind is unknown or the asset cannot be loaded.
    Value Load(std::string_view kind, const std::string& name);
    template <class T> const T* Get(std::string_view kind, const std::string& name) {
        return Load(kind, name).template As<const T*>();
    }
    // Puts an asset made in code under a name (tests, generated textures).
    template <class T> const T* Put(const std::string& kind, const std::string& name, std::shared_ptr<T> asset) {
        const T* raw = asset.get();
        PutRaw(kind, name, std::static_pointer_cast<void>(std::move(asset)));
        return raw;
    }

    // True when the asset is in the cache (Load would not run the loader).
    bool IsLoaded(std::string_view kind, std::string_view name) const;
    // Drops one cached asset; the next Load runs the loader again. Nothing happens when it is not
    // cached. Whoever still points at the asset must be gone too (a load that failed half-way).
    void Forget(std::string_view kind, std::string_view name);

    // Drops every cached asset (the loaders stay).
    void Clear();

private:
    struct Kind {
        const TypeInfo* pointerType = nullptr;
        Loader loader;
        std::map<std::string, std::shared_ptr<void>, std::less<>> cache;
    };
    void PutRaw(const std::string& kind, const std::string& name, std::shared_ptr<void> asset);

    std::filesystem::path root_;
    std::map<std::string, Kind, std::less<>> kinds_;
};

} // namespace platform
