// Every scene and template file the game ships loads without a mistake.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ZintorTypes.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoader.h"

using namespace platform;

namespace {

// The .yaml files under assets/<folder>, as paths relative to assets/, sorted.
std::vector<std::string> FilesUnder(const std::filesystem::path& assets, const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    const std::filesystem::path dir = assets / folder;
    // A missing folder gives an empty list, not an error, which lets the test skip when neither
    // folder has files.
    if (!std::filesystem::is_directory(dir, ec)) return out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".yaml")
            out.push_back(std::filesystem::relative(entry.path(), assets).generic_string());
    // Directory iteration has no fixed order; sorting makes files load, and failures appear, in
    // the same order on each run.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ProjectAssets, EverySceneAndTemplateLoads) {
    const std::filesystem::path assets = std::filesystem::path(ZINTOR_SOURCE_DIR) / "assets";
    RegisterZintorTypes();
    // The lists hold paths relative to this folder, such as scenes/main.yaml, so the root is set
    // before anything loads.
    AssetDatabase::Get().SetRoot(assets);
    const std::vector<std::string> templates = FilesUnder(assets, "templates");
    const std::vector<std::string> scenes = FilesUnder(assets, "scenes");
    // Skips only when both lists are empty; files in just one of the folders are still loaded.
    if (templates.empty() && scenes.empty()) GTEST_SKIP() << "assets/ has no scene or template files yet";
    for (const std::string& file : templates) {
        // The try sits inside the loop, so one broken file is reported and the rest are still
        // loaded.
        try {
            LoadTemplateFile(file);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    for (const std::string& file : scenes) {
        try {
            LoadSceneFile(file);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    AssetDatabase::Get().Clear();
}

} // namespace
