#pragma once
// An engine with a fresh scene whose asset folder is a temporary directory the test writes
// scene and template files into.
#include <string>

#include "SceneTestTypes.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoader.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

class SceneFileTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_test::RegisterTestTypes();
        platform::AssetDatabase::Get().SetRoot(assets_.path());
        platform::RegisterSceneAssetKinds();
        scene_test::RegisterFakeAssetKinds();
    }
    // Writes a file under the asset folder.
    void Write(const std::string& relative, const std::string& text) { scene_test::WriteFile(assets_ / relative, text); }
    std::string Full(const std::string& relative) const { return (assets_.path() / relative).string(); }

    TempDir assets_{"zintor-scene"};
};
