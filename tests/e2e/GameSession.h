#pragma once
// One start of the game on the real scene, built the way the program builds it (saved data in a
// data folder, scripted input, optionally the autoplay bot, physics, the interface's pointer
// dispatch, no audio device unless the loopback is asked for, nothing drawn), on a virtual clock
// of 60 frames per second. Ending a session shuts the engine down as the program does at exit
// (saving everything), and clears the game's class-wide state, so the next session starts like a
// fresh process.
//
// Tests act only through the scripted input: they press interface buttons at their places on the
// screen, tap the play field and press keys. They read the game's state to know when to act.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "app/AutoplayBot.h"
#include "app/ZintorTypes.h"
#include "game/Game.h"
#include "game/MouseController.h"
#include "game/Zintor.h"
#include "gameplay/Saw.h"
#include "gameplay/StickBlock.h"
#include "gameplay/StickSpawner.h"
#include "interface/GUI.h"
#include "library/Extensions/RandomExt.h"
#include "library/TemplatePool.h"
#include "platform/audio/AudioSubsystem.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Physics2DSubsystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/PreferenceStoreSubsystem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIToggle.h"
#include "platform/window/Screen.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"

namespace e2e {

inline std::filesystem::path AssetsDir() { return std::filesystem::path(ZINTOR_SOURCE_DIR) / "assets"; }
inline bool SceneExists() { return std::filesystem::exists(AssetsDir() / "scenes" / "main.yaml"); }

// The autoplay bot with a switch, so a test can take the fingers back.
class BotSwitch final : public platform::Subsystem {
public:
    explicit BotSwitch(platform::ScriptedInput& input) : bot(input) {}
    const char* name() const override { return "autoplay switch"; }
    void FrameEnd(platform::Scene& scene) override {
        if (on) bot.FrameEnd(scene);
    }
    AutoplayBot bot;
    bool on = true;
};

class GameSession {
public:
    struct Options {
        std::uint64_t seed = 1;
        bool autoplay = false;
        const char* audio = "none"; // or "loopback", to read the samples really mixed
    };

    // Each session is a fresh engine: nothing of an earlier session in the process carries over.
    GameSession(const std::filesystem::path& dataDir, Options options) {
        platform::Random::InitState(options.seed);
        PlenkLibrary::Extensions::RandomExt::Seed(static_cast<int>(static_cast<std::uint32_t>(options.seed)));
        engine_ = std::make_unique<platform::Engine>(std::make_unique<platform::VirtualClock>(1.0 / 60.0));
        auto store = std::make_unique<platform::PreferenceStoreSubsystem>(std::make_unique<platform::PreferenceStore>(dataDir));
        store_ = store.get();
        engine_->AddSubsystem(std::move(store));
        input_ = static_cast<platform::ScriptedInput*>(&engine_->AddSubsystem(std::make_unique<platform::ScriptedInput>()));
        if (options.autoplay) bot_ = static_cast<BotSwitch*>(&engine_->AddSubsystem(std::make_unique<BotSwitch>(*input_)));
        engine_->AddSubsystem(std::make_unique<platform::Physics2DSubsystem>());
        ui_ = static_cast<platform::UIEvents*>(&engine_->AddSubsystem(std::make_unique<platform::UIEvents>()));
        engine_->AddSubsystem(platform::AudioSubsystem::FromOptions(options.audio, ""));
        engine_->AddSubsystem(std::make_unique<platform::Renderer>(platform::RendererOptions::FromCommandLine(true, "", 0, 0)));
        RegisterZintorTypes();
        platform::AssetDatabase::Get().SetRoot(AssetsDir());
        platform::LoadScene("scenes/main.yaml", engine_->scene());
    }
    explicit GameSession(const std::filesystem::path& dataDir) : GameSession(dataDir, Options{}) {}
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;
    ~GameSession() {
        engine_.reset(); // shuts the subsystems down: the store is flushed and closed
    }

    platform::Engine& engine() { return *engine_; }
    platform::Scene& scene() { return engine_->scene(); }
    platform::ScriptedInput& input() { return *input_; }
    platform::PreferenceStore& store() { return store_->store(); }
    AutoplayBot* bot() { return bot_ ? &bot_->bot : nullptr; }
    BotSwitch* botSwitch() { return bot_; }
    // Takes the fingers back from the bot: nothing it queued happens, nothing stays pressed.
    void StopBot() {
        if (bot_ == nullptr) return;
        bot_->on = false;
        input_->ClearQueued();
        // Let go away from every button, so that no press the bot began becomes a click.
        input_->MoveTo(FieldPoint());
        input_->Release();
        Frames(3);
    }

    // ---- time ---------------------------------------------------------------------------------

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->Frame();
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    // Runs frames until `done` holds (checked after each frame); false when maxFrames ran out.
    bool Until(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine_->Frame();
        }
        return done();
    }

    // ---- looking ------------------------------------------------------------------------------

    static PlenkLibrary::PlayerAccount& Account() { return Game::Players()[0]; }
    static Zintor& Controller() {
        Zintor* z = Zintor::Instance();
        if (z == nullptr) throw std::logic_error("the scene has no game controller");
        return *z;
    }
    static Saw* CurrentSaw() { return Controller().saw.tryGet(); }
    static StickSpawner& Spawner() { return *Controller().spawner; }
    static Assets::Scripts::User::Interface::Graphics::GUI& Gui() {
        return *Assets::Scripts::User::Interface::Graphics::GUI::Instance();
    }

    platform::SceneObject& Object(std::string_view path) {
        platform::SceneObject* o = scene().Find(path);
        if (o == nullptr) throw std::logic_error("the scene has no object " + std::string(path));
        return *o;
    }
    bool Shown(std::string_view path) { return Object(path).activeInHierarchy(); }
    std::string Text(std::string_view path) {
        auto* t = Object(path).GetComponent<platform::UIText>();
        if (t == nullptr) throw std::logic_error(std::string(path) + " shows no text");
        return t->text();
    }

    // The button on screen whose click calls `method` (of any component); with `under`, only a
    // button below that object. nullptr when none is shown and interactable.
    platform::UIButton* Button(std::string_view method, std::string_view under = {}) {
        const platform::SceneObject* root = under.empty() ? nullptr : &Object(under);
        for (const auto& object : scene().objects()) {
            if (!object->IsAlive() || !object->activeInHierarchy()) continue;
            if (root != nullptr && !object->transform().IsChildOf(root->transform())) continue;
            auto* button = object->GetComponent<platform::UIButton>();
            if (button == nullptr || !button->IsInteractable()) continue;
            for (const auto& b : button->onClick.bindings())
                if (b.method != nullptr && b.method->name == method) return button;
        }
        return nullptr;
    }
    // Where an interface element is on the screen (pixels, bottom-left origin).
    static glm::vec2 ScreenPoint(const platform::Component& element) {
        const auto* rect = element.GetComponent<platform::UIRect>();
        if (rect == nullptr) throw std::logic_error("the element has no layout rectangle");
        const glm::vec3 s = platform::Camera::Main().WorldToScreenPoint(rect->bounds().center);
        return {s.x, s.y};
    }

    // ---- acting -------------------------------------------------------------------------------

    // A finger's tap at a screen point: down for one frame, up the next, then a few frames for the
    // game to react.
    void TapAt(glm::vec2 point, int settleFrames = 3) {
        input_->Tap(point);
        Frames(2 + settleFrames);
    }
    // Presses a button where it is shown. Fails the test when nothing there would take the press.
    void Press(const platform::UISelectable& control) {
        const glm::vec2 p = ScreenPoint(control);
        ASSERT_EQ(platform::UIEvents::SelectableAt(scene(), p), &control) << "the control is covered or off screen";
        TapAt(p);
    }
    // Presses the shown button bound to `method`.
    void PressButton(std::string_view method, std::string_view under = {}) {
        platform::UIButton* b = Button(method, under);
        ASSERT_NE(b, nullptr) << "no button for " << method << " is shown";
        Press(*b);
    }
    // A tap on the play field away from every button, held until the pointer tracker (which looks
    // at physics steps) has seen it, then let go.
    static glm::vec2 FieldPoint() { return {platform::Screen::Width() * 0.5f, platform::Screen::Height() * 0.2f}; }
    void TapField() {
        const glm::vec2 p = FieldPoint();
        ASSERT_EQ(platform::UIEvents::SelectableAt(scene(), p), nullptr);
        MouseController& mouse = *Game::MouseController();
        input_->PressAt(p);
        ASSERT_TRUE(Until([&] { return mouse.Lmb.IsDown(); }, 5));
        input_->Release();
        ASSERT_TRUE(Until([&] { return !mouse.Lmb.IsDown(); }, 5));
    }
    // A key held through a few physics steps.
    void HoldKey(std::string_view key, int frames = 4) {
        input_->KeyDown(key);
        Frames(frames);
        input_->KeyUp(key);
        Frames(2);
    }

private:
    std::unique_ptr<platform::Engine> engine_;
    platform::PreferenceStoreSubsystem* store_ = nullptr;
    platform::ScriptedInput* input_ = nullptr;
    platform::UIEvents* ui_ = nullptr;
    BotSwitch* bot_ = nullptr;
};

} // namespace e2e
