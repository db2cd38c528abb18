/*
 * Puts one input through the scene loader and then the template loader by way of real files. The
 * first call builds a scratch folder and makes it the root of the shared asset database; later
 * calls reuse both and overwrite the same two files.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzTargets.h"
#include "app/ZintorTypes.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoader.h"

namespace fuzz_targets {
namespace {

namespace fs = std::filesystem;

// A scratch assets folder: the game's sprites, audio and fonts linked in, a copy of its templates,
// and the input written as scenes/fuzz.yaml and templates/FuzzInput.yaml.
const fs::path& Assets() {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "zintor-fuzz-XXXXXX").string();
        // mkdtemp fills in the X's inside the string itself, so the path is taken from it only
        // afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        const fs::path dir(pattern);
        const fs::path game = platform::AssetDatabase::DefaultRoot();
        for (const char* folder : {"sprites", "audio", "fonts"})
            if (fs::exists(game / folder)) fs::create_directory_symlink(game / folder, dir / folder);
        for (const char* file : {"mixer.yaml"})
            if (fs::exists(game / file)) fs::copy_file(game / file, dir / file);
        fs::create_directories(dir / "scenes");
        // Copied, not linked: the input is written into this folder, and through a link it would
        // land among the game's own templates.
        fs::copy(game / "templates", dir / "templates", fs::copy_options::recursive);
        RegisterZintorTypes();
        platform::AssetDatabase::Get().SetRoot(dir);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Assets(), ec);
        });
        return dir;
    }();
    return root;
}

void Write(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    // Truncating matters as the files are reused: 3 bytes written over 10 would otherwise keep 7
    // old ones.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

void SceneLoaderInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& root = Assets();
    platform::AssetDatabase& db = platform::AssetDatabase::Get();
    Write(root / "scenes/fuzz.yaml", data, size);
    Write(root / "templates/FuzzInput.yaml", data, size);
    // Separate try blocks let bytes refused as a scene still be tried as a template.
    try {
        platform::LoadSceneFile("scenes/fuzz.yaml");
    } catch (const platform::SceneLoadError&) {}
    // The name stays the same while the content changes with each input, so nothing kept under it
    // may carry over.
    db.Forget("template", "FuzzInput");
    try {
        platform::LoadTemplateFile("templates/FuzzInput.yaml");
    } catch (const platform::SceneLoadError&) {}
    db.Forget("template", "FuzzInput");
}

} // namespace fuzz_targets
