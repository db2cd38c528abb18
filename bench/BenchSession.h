#pragma once
// The real scene, built the way the program builds a headless run (no saved-data folder of the
// user's: a fresh one under /tmp; scripted input driven by the autoplay bot; physics, the
// interface's pointer dispatch, no audio device, nothing drawn) on a virtual clock of 60 frames per
// second. Benchmarks and the allocation probe play it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/AutoplayBot.h"
#include "app/ZintorTypes.h"
#include "game/Game.h"
#include "library/Extensions/RandomExt.h"
#include "platform/app/EngineTypes.h"
#include "platform/audio/AudioSubsystem.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Subsystem.h"
#include "platform/physics/Physics2DSubsystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/PreferenceStoreSubsystem.h"
#include "platform/ui/UIEvents.h"
#include "player/PlayerController.h"

namespace bench {

inline std::filesystem::path FreshDataDir() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() / ("zintor-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Every session: the asset kinds belong to the engine's context, which each session makes anew.
inline void RegisterTypes() {
    platform::RegisterEngineTypes();
    RegisterZintorTypes();
}

class Session {
public:
    explicit Session(std::uint64_t seed = 1, bool bot = true, platform::Subsystem* last = nullptr) : dir_(FreshDataDir()) {
        Game::StageEvents().clear();
        Game::ChangeStage(GameStage::MainMenu);
        PlenkLibrary::PlayerController::Players().clear();
        platform::Input::Reset();
        platform::Random::InitState(seed);
        PlenkLibrary::Extensions::RandomExt::Seed(static_cast<int>(static_cast<std::uint32_t>(seed)));
        engine_ = std::make_unique<platform::Engine>(std::make_unique<platform::VirtualClock>(1.0 / 60.0));
        engine_->AddSubsystem(
            std::make_unique<platform::PreferenceStoreSubsystem>(std::make_unique<platform::PreferenceStore>(dir_)));
        auto& input = static_cast<platform::ScriptedInput&>(engine_->AddSubsystem(std::make_unique<platform::ScriptedInput>()));
        if (bot) engine_->AddSubsystem(std::make_unique<AutoplayBot>(input));
        engine_->AddSubsystem(std::make_unique<platform::Physics2DSubsystem>());
        engine_->AddSubsystem(std::make_unique<platform::UIEvents>());
        engine_->AddSubsystem(platform::AudioSubsystem::FromOptions("none", ""));
        engine_->AddSubsystem(std::make_unique<platform::Renderer>(platform::RendererOptions::FromCommandLine(true, "", 0, 0)));
        if (last) engine_->AddSubsystem(std::unique_ptr<platform::Subsystem>(last));
        RegisterTypes();
        platform::AssetDatabase& assets = platform::AssetDatabase::Get();
        if (assets.root().empty()) assets.SetRoot(platform::AssetDatabase::DefaultRoot());
        platform::LoadScene("scenes/main.yaml", engine_->scene());
    }
    ~Session() {
        engine_.reset();
        Game::StageEvents().clear();
        Game::ChangeStage(GameStage::MainMenu);
        PlenkLibrary::PlayerController::Players().clear();
        platform::Input::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    platform::Engine& engine() { return *engine_; }
    platform::Scene& scene() { return engine_->scene(); }
    void Frames(long n) {
        for (long i = 0; i < n; ++i) engine_->Frame();
    }

private:
    std::filesystem::path dir_;
    std::unique_ptr<platform::Engine> engine_;
};

} // namespace bench
