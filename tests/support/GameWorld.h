#pragma once
// The game's test world: an engine on a virtual clock with a fresh in-memory preference store,
// every game type known to the scene loader, and the small scene files of tests/support/worlds as
// its assets folder (their pictures and sounds are made here, in code, and put into the asset
// database under the names the files use). A test chooses the pieces it needs by the scene files
// it loads:
//
//   Load("play.yaml")           the catalogue of six saws, a bare interface and the popups
//                               (PlayWorld below loads it and the sound, with physics and input)
//   MakeInterface()             interface.yaml: every panel under one root
//   MakeScoreInterface()        score.yaml: the interface root with only the score label
//   MakeAudio()                 audio.yaml: the audio manager, one long clip per sound
//   MakeSkinCatalogue()         skins.yaml: four skins with pictures
//   MakeCatalogue(skins, misc)  a catalogue written out as a scene file of its own
//   Load("skin_select.yaml")    the skin selector on its own
//   LoadGameScene()             the game's own scene, assets/scenes/main.yaml
#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ZintorTypes.h"
#include "audio/AudioManager.h"
#include "effects/WaftEntity2D.h"
#include "effects/WaftText2D.h"
#include "effects/WaftTextEntity2D.h"
#include "game/Game.h"
#include "game/Zintor.h"
#include "gameplay/CoinParent.h"
#include "gameplay/GameBoundaries2D.h"
#include "gameplay/GameScreenArea2D.h"
#include "gameplay/Saw.h"
#include "gameplay/SawDeath.h"
#include "gameplay/SawMoveAndRotate.h"
#include "gameplay/SawPart.h"
#include "gameplay/SpawnerEntityDeactivator.h"
#include "gameplay/StickBlock.h"
#include "gameplay/StickSpawner.h"
#include "interface/GUI.h"
#include "interface/GUIBackground.h"
#include "interface/GUIControls.h"
#include "interface/GUIEnd.h"
#include "interface/GUIInfo.h"
#include "interface/GUILevelEnd.h"
#include "interface/GUIMainMenu.h"
#include "interface/GUIOverlay.h"
#include "interface/GUIQuit.h"
#include "interface/GUIScore.h"
#include "interface/GUISettings.h"
#include "interface/GUITutorial.h"
#include "library/Extensions/RandomExt.h"
#include "library/Movement/AutoMoveAndRotate.h"
#include "library/Puppeteer/ScaleGlow.h"
#include "library/TemplatePool.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2DSubsystem.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/Texture.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIToggle.h"
#include "platform/window/Screen.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"
#include "player/PlayerItems.h"
#include "player/SawSkinItem.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace game_world {

namespace gfx = Assets::Scripts::User::Interface::Graphics;
using PlenkLibrary::Currency;
using PlenkLibrary::PlayerAccount;
using PlenkLibrary::PlayerController;
using PlenkLibrary::SawSkinItem;
using PlenkLibrary::Movement::AutoMoveAndRotate;
using PlenkLibrary::Player::PlayerItem;
using PlenkLibrary::Player::PlayerItems;

inline std::filesystem::path WorldsDir() { return std::filesystem::path(ZINTOR_SOURCE_DIR) / "tests" / "support" / "worlds"; }

inline SawSkinItem Skin(int id, Currency currency, double cost, bool secret = false) {
    SawSkinItem s;
    s.id = id;
    s.name = "skin " + std::to_string(id);
    s.currency = currency;
    s.cost = cost;
    s.secret = secret;
    return s;
}
// A skin without a requirement (neither Score nor ConsecutiveNearMisses).
inline SawSkinItem FreeSkin(int id) { return Skin(id, static_cast<Currency>(1), 0.0); }

inline PlayerItem Misc(int id) {
    PlayerItem m;
    m.id = id;
    m.name = "misc " + std::to_string(id);
    return m;
}

// The pictures and sounds the scene files name, made once per process.
struct Art {
    // Blocks are 4 x 16 pixels and the saw 10 x 10, at 10 pixels per unit; skins are 4 x 4.
    std::shared_ptr<platform::Sprite> wood1, wood2, steel1, steel2, sawSprite;
    std::vector<std::shared_ptr<platform::Sprite>> skins;
    // Long silent clips, so a sound counted in a test is still playing when it is looked for.
    std::shared_ptr<platform::AudioClip> swing, woodImpact, nearMiss, steelImpact, click, purchase, ignoredTap;

    static const Art& Get() {
        static const Art art;
        return art;
    }

    // Puts every picture and sound into the current engine's asset database.
    void PutInto(platform::AssetDatabase& db) const {
        for (const auto* s : {&wood1, &wood2, &steel1, &steel2}) db.Put("sprite", (*s)->name(), *s);
        db.Put("sprite", "saw", sawSprite);
        for (std::size_t i = 0; i < skins.size(); ++i) db.Put("sprite", "skin" + std::to_string(i), skins[i]);
        db.Put("clip", "swing", swing);
        db.Put("clip", "wood", woodImpact);
        db.Put("clip", "nearmiss", nearMiss);
        db.Put("clip", "steel", steelImpact);
        db.Put("clip", "click", click);
        db.Put("clip", "purchase", purchase);
        db.Put("clip", "ignored", ignoredTap);
    }

private:
    Art() {
        auto sprite = [](const char* name, int w, int h, platform::Color c) {
            return platform::Sprite::FromTexture(name, platform::Texture::Solid(w, h, c, name), {0.5f, 0.5f}, 10.f);
        };
        wood1 = sprite("wood1", 4, 16, {0.6f, 0.4f, 0.2f, 1.f});
        wood2 = sprite("wood2", 4, 16, {0.7f, 0.5f, 0.3f, 1.f});
        steel1 = sprite("steel1", 4, 16, {0.6f, 0.6f, 0.6f, 1.f});
        steel2 = sprite("steel2", 4, 16, {0.7f, 0.7f, 0.7f, 1.f});
        sawSprite = sprite("saw", 10, 10, platform::Color::White());
        for (int i = 0; i < 4; ++i)
            skins.push_back(platform::Sprite::FromTexture("skin " + std::to_string(i),
                                                          platform::Texture::Solid(4, 4, platform::Color::White())));
        auto clip = [](const char* name, int seconds) {
            return platform::AudioClip::FromFloat(name, std::vector<float>(8000 * seconds, 0.f), 1, 8000);
        };
        swing = clip("swing", 10);
        woodImpact = clip("wood", 10);
        nearMiss = clip("nearmiss", 10);
        steelImpact = clip("steel", 10);
        click = clip("click", 60);
        purchase = clip("purchase", 60);
        ignoredTap = clip("ignored", 10);
    }
};

class GameWorld : public testing_support::EngineTest {
protected:
    explicit GameWorld(double frameStep = 1.0 / 60.0) : EngineTest(frameStep) {}

    void SetUp() override {
        EngineTest::SetUp();
        store_ = platform::PreferenceStore::InMemory();
        platform::PreferenceStore::SetCurrent(store_.get());
        RegisterZintorTypes();
        platform::AssetDatabase& db = platform::AssetDatabase::Get();
        db.SetRoot(WorldsDir());
        Art::Get().PutInto(db);
    }
    void TearDown() override {
        EngineTest::TearDown();
        store_.reset();
    }

    // ---- loading pieces ------------------------------------------------------------------------

    // A scene file of tests/support/worlds, built into the scene through the scene loader.
    std::vector<platform::SceneObject*> Load(const std::string& file) { return platform::LoadScene(file, scene()); }
    // A template of tests/support/worlds/templates, loaded once per engine.
    static const platform::ObjectTemplate& Template(const std::string& name) { return platform::LoadTemplate(name); }

    // The object at a scene path and one of its components; a missing one fails the test.
    platform::SceneObject& At(const std::string& path) {
        platform::SceneObject* o = scene().Find(path);
        if (o == nullptr) throw std::runtime_error("the world has no object " + path);
        return *o;
    }
    template <class T> T& At(const std::string& path) {
        T* c = At(path).template GetComponent<T>();
        if (c == nullptr) throw std::runtime_error("the object " + path + " has no " + platform::TypeOf<T>().name);
        return *c;
    }

    // A catalogue of these skins and miscellaneous items, written as a scene file of its own and
    // loaded like any other. Skins here carry no template and no picture (skins.yaml has pictures).
    PlayerItems& MakeCatalogue(const std::vector<SawSkinItem>& skins, const std::vector<PlayerItem>& misc = {Misc(100)}) {
        PlayerItems* items = LoadCatalogue(skins, misc);
        if (items == nullptr) throw std::runtime_error("the catalogue did not keep its PlayerItems");
        return *items;
    }
    // The same, for a catalogue that may give up its PlayerItems (a second one): nullptr then.
    PlayerItems* LoadCatalogue(const std::vector<SawSkinItem>& skins, const std::vector<PlayerItem>& misc = {Misc(100)}) {
        std::ostringstream yaml;
        yaml << std::setprecision(17);
        yaml << "objects:\n  - name: Catalogue\n    components:\n      - type: PlayerItems\n        sawSkins:";
        if (skins.empty()) yaml << " []";
        yaml << "\n";
        for (const SawSkinItem& s : skins) {
            EXPECT_EQ(s.templateObject, nullptr) << "a written catalogue names no template";
            EXPECT_EQ(s.sprite, nullptr) << "a written catalogue names no picture";
            yaml << "          - {id: " << s.id << ", name: " << Quoted(s.name) << ", currency: " << CurrencyName(s.currency)
                 << ", cost: " << s.cost << ", secret: " << (s.secret ? "true" : "false") << "}\n";
        }
        yaml << "        misc:";
        if (misc.empty()) yaml << " []";
        yaml << "\n";
        for (const PlayerItem& m : misc) yaml << "          - {id: " << m.id << ", name: " << Quoted(m.name) << "}\n";

        const std::filesystem::path file = written_ / ("catalogue" + std::to_string(++writtenCount_) + ".yaml");
        std::ofstream(file) << yaml.str();
        return Load(file.string()).front()->GetComponent<PlayerItems>();
    }
    // Skins A (default), B (Score 10), C (secret, near misses 7) and D (Score 100), with pictures.
    PlayerItems& MakeSkinCatalogue() { return *Load("skins.yaml").front()->GetComponent<PlayerItems>(); }
    static const platform::Sprite* SpriteOf(int skin) { return Art::Get().skins[static_cast<std::size_t>(skin)].get(); }

    // The audio manager with one long clip per sound.
    AudioManager& MakeAudio() {
        audio_ = Load("audio.yaml").front()->GetComponent<AudioManager>();
        return *audio_;
    }

public:
    // The interface root with an overlay whose score label pops with "ScalePop".
    struct ScoreUi {
        gfx::GUI* gui = nullptr;
        gfx::GUIOverlay* overlay = nullptr;
        gfx::GUIScore* score = nullptr;
        platform::UIText* label = nullptr;
        platform::Animator* animator = nullptr;
    };
    ScoreUi MakeScoreInterface() {
        Load("score.yaml");
        ScoreUi ui;
        ui.gui = &At<gfx::GUI>("/Interface");
        ui.overlay = &At<gfx::GUIOverlay>("/Interface/Overlay");
        ui.score = &At<gfx::GUIScore>("/Interface/Overlay");
        ui.label = &At<platform::UIText>("/Interface/Overlay/Score");
        ui.animator = &At<platform::Animator>("/Interface/Overlay/Score");
        return ui;
    }
    // Whether the label has popped since the last call (and forgets it).
    static bool Popped(ScoreUi& ui) {
        const bool popped =
            ui.animator->isPlaying() && ui.animator->currentState() && ui.animator->currentState()->name == "ScalePop";
        ui.animator->Stop();
        return popped;
    }

    // Every panel of the interface under one root, in the order of the scene.
    struct Ui {
        platform::SceneObject* root = nullptr;
        gfx::GUI* gui = nullptr;
        gfx::GUIOverlay* overlay = nullptr;
        platform::SceneObject* settingsButton = nullptr;
        platform::SceneObject* back = nullptr;
        platform::SceneObject* ribbon = nullptr;
        platform::UIText* multiplier = nullptr;
        PlenkLibrary::Puppeteer::ScaleGlow* glow = nullptr;
        gfx::GUIScore* score = nullptr;
        platform::SceneObject* scoreObject = nullptr;
        platform::UIText* scoreLabel = nullptr;
        platform::Animator* scoreAnimator = nullptr;
        gfx::GUIMainMenu* mainMenu = nullptr;
        platform::UIText* menuBest = nullptr;
        gfx::GUIInfo* info = nullptr;
        platform::SceneObject* infoDialog = nullptr;
        gfx::GUIEnd* end = nullptr;
        platform::UIImage* endBackground = nullptr;
        platform::SceneObject* endElements = nullptr;
        platform::UIImage* sawImage = nullptr;
        platform::UIText* endScore = nullptr;
        platform::UIText* endBest = nullptr;
        gfx::GUILevelEnd* levelEnd = nullptr;
        platform::SceneObject* endingDialog = nullptr;
        platform::UIText* levelScore = nullptr;
        platform::UIText* levelBest = nullptr;
        gfx::GUIQuit* quit = nullptr;
        platform::UIImage* quitBackground = nullptr;
        platform::SceneObject* quitElements = nullptr;
        gfx::GUISettings* settings = nullptr;
        platform::UIImage* settingsBackground = nullptr;
        platform::SceneObject* settingsElements = nullptr;
        platform::UIToggle* muteToggle = nullptr;
        platform::SceneObject* ribbonControl = nullptr;
        platform::UIToggle* ribbonToggle = nullptr;
        gfx::GUITutorial* tutorial = nullptr;
        platform::SceneObject* hint = nullptr;
        gfx::GUIControls* controls = nullptr;
        platform::SceneObject* controlElements = nullptr;
        platform::SceneObject* blocker = nullptr;
    };

protected:
    // The whole interface (needs the catalogue and the audio manager first); runs one frame so
    // that every panel has subscribed.
    Ui MakeInterface() {
        Load("interface.yaml");
        Ui u;
        u.root = &At("/Interface");
        u.gui = &At<gfx::GUI>("/Interface");
        u.overlay = &At<gfx::GUIOverlay>("/Interface/Overlay");
        u.settingsButton = &At("/Interface/Overlay/SettingsButton");
        u.back = &At("/Interface/Overlay/Back");
        u.ribbon = &At("/Interface/Overlay/TesterRibbon");
        u.multiplier = &At<platform::UIText>("/Interface/Overlay/Multiplier");
        u.glow = &At<PlenkLibrary::Puppeteer::ScaleGlow>("/Interface/Overlay/Multiplier");
        u.score = &At<gfx::GUIScore>("/Interface/Overlay");
        u.scoreObject = &At("/Interface/Overlay/Score");
        u.scoreLabel = &At<platform::UIText>("/Interface/Overlay/Score");
        u.scoreAnimator = &At<platform::Animator>("/Interface/Overlay/Score");
        u.mainMenu = &At<gfx::GUIMainMenu>("/Interface/MainMenu");
        u.menuBest = &At<platform::UIText>("/Interface/MainMenu/Best");
        u.info = &At<gfx::GUIInfo>("/Interface/Info");
        u.infoDialog = &At("/Interface/Info/Dialog");
        u.end = &At<gfx::GUIEnd>("/Interface/End");
        u.endBackground = &At<platform::UIImage>("/Interface/End/Background");
        u.endElements = &At("/Interface/End/Elements");
        u.sawImage = &At<platform::UIImage>("/Interface/End/Elements/Saw");
        u.endScore = &At<platform::UIText>("/Interface/End/Elements/Score");
        u.endBest = &At<platform::UIText>("/Interface/End/Elements/Best");
        u.levelEnd = &At<gfx::GUILevelEnd>("/Interface/LevelEnd");
        u.endingDialog = &At("/Interface/LevelEnd/EndingDialog");
        u.levelScore = &At<platform::UIText>("/Interface/LevelEnd/EndingDialog/Score");
        u.levelBest = &At<platform::UIText>("/Interface/LevelEnd/EndingDialog/Best");
        u.quit = &At<gfx::GUIQuit>("/Interface/Quit");
        u.quitBackground = &At<platform::UIImage>("/Interface/Quit/Background");
        u.quitElements = &At("/Interface/Quit/Elements");
        u.settings = &At<gfx::GUISettings>("/Interface/Settings");
        u.settingsBackground = &At<platform::UIImage>("/Interface/Settings/Background");
        u.settingsElements = &At("/Interface/Settings/Elements");
        u.muteToggle = &At<platform::UIToggle>("/Interface/Settings/Elements/Mute");
        u.ribbonControl = &At("/Interface/Settings/RibbonControl");
        u.ribbonToggle = &At<platform::UIToggle>("/Interface/Settings/RibbonControl/Ribbon");
        u.tutorial = &At<gfx::GUITutorial>("/Interface/Tutorial");
        u.hint = &At("/Interface/Tutorial/Hint");
        u.controls = &At<gfx::GUIControls>("/Interface/Controls");
        u.controlElements = &At("/Interface/Controls/Elements");
        u.blocker = &At("/Interface/InputBlocker");
        StepFrames(1);
        return u;
    }

    // The game's own scene (assets/scenes/main.yaml) as the program loads it, with physics and
    // scripted input; the assets folder becomes the game's, so no other piece loads after it.
    void LoadGameScene() {
        engine().AddSubsystem(std::make_unique<platform::Physics2DSubsystem>());
        engine().AddSubsystem(std::make_unique<platform::ScriptedInput>());
        platform::AssetDatabase::Get().SetRoot(std::filesystem::path(ZINTOR_SOURCE_DIR) / "assets");
        Load("scenes/main.yaml");
    }

    // ---- looking at it -------------------------------------------------------------------------

    platform::PreferenceStore& store() { return *store_; }
    static PlayerAccount& Account() { return Game::Players()[0]; }

    // Sounds of the audio manager's pool still playing this clip.
    int Playing(const platform::AudioClip* clip) const {
        int n = 0;
        for (const auto& s : Audio().Sources().allObjects)
            if (s.alive() && s->gameObject().activeSelf() && s->clip == clip && s->IsPlaying()) ++n;
        return n;
    }
    int Playing(const platform::AudioClip& clip) const { return Playing(&clip); }
    int Clicks() const { return Playing(Art::Get().click.get()); }
    int Purchases() const { return Playing(Art::Get().purchase.get()); }
    void StopSounds() {
        for (const auto& s : Audio().Sources().allObjects)
            if (s.alive()) s->Stop();
    }

    // ---- objects of a test's own ---------------------------------------------------------------
    platform::SceneObject& Object(const std::string& name, platform::SceneObject* parent) {
        return scene().CreateObject(name, parent);
    }
    template <class T> T& With(const std::string& name, platform::SceneObject* parent) {
        return Object(name, parent).AddComponent<T>();
    }
    template <class T> static platform::Ref<T> RefTo(T& c) { return platform::Ref<T>(&c); }
    static platform::Ref<platform::SceneObject> RefTo(platform::SceneObject& o) {
        return platform::Ref<platform::SceneObject>(&o);
    }

private:
    // A YAML double-quoted scalar.
    static std::string Quoted(const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }
    static const char* CurrencyName(Currency c) {
        switch (static_cast<int>(c)) {
        case static_cast<int>(Currency::Score): return "Score";
        case static_cast<int>(Currency::ConsecutiveNearMisses): return "ConsecutiveNearMisses";
        default: return "None";
        }
    }
    AudioManager& Audio() const {
        AudioManager* m = audio_ ? audio_ : AudioManager::Instance();
        if (m == nullptr) throw std::runtime_error("the world has no audio manager");
        return *m;
    }

    std::unique_ptr<platform::PreferenceStore> store_;
    AudioManager* audio_ = nullptr;
    TempDir written_{"zintor-world"};
    int writtenCount_ = 0;
};

// The game world with play.yaml and the sound loaded after the Game: a visible area of 6 x 10 (half-sizes 3
// and 5), one physics step per frame, scripted input, and builders for the stick spawner, the
// controller and lone blocks.
class PlayWorld : public GameWorld {
protected:
    PlayWorld() : GameWorld(0.02) {}

    void SetUp() override {
        platform::Screen::SetSize(600, 1000);
        GameWorld::SetUp();
        engine().AddSubsystem(std::make_unique<platform::Physics2DSubsystem>());
        auto in = std::make_unique<platform::ScriptedInput>();
        input = in.get();
        engine().AddSubsystem(std::move(in));
        PlenkLibrary::Extensions::RandomExt::Seed(7);

        game = Game::Instance();
        Load("play.yaml");
        MakeAudio();
        catalogue = &At<PlayerItems>("/Catalogue");
        gui = &At<gfx::GUI>("/UI");
        back = &At("/UI/Overlay/Back");
        blocker = &At("/UI/Blocker");
        scoreValue = &At("/UI/Overlay/Score/Value");
        audio = &At<AudioManager>("/Audio");
        art_.emplace(WorldArt{Art::Get(), Template("Block"), Template("Coin"), Template("Saw")});
    }

    // The pictures and sounds, and the templates the tests clone themselves.
    struct WorldArt : Art {
        const platform::ObjectTemplate& block;
        const platform::ObjectTemplate& coin;
        const platform::ObjectTemplate& saw;
    };
    const WorldArt& art() const { return *art_; }

    // The spawner at the top edge of the screen (after the first frame), with the test block template.
    StickSpawner& BuildSpawner(float speed = 1.f, const platform::ObjectTemplate* blockTemplate = nullptr) {
        auto& o = scene().CreateObject("Spawner");
        o.SetActive(false);
        auto& s = o.AddComponent<StickSpawner>();
        s.templateObject = blockTemplate ? blockTemplate : &art().block;
        s.speed = speed;
        o.SetActive(true);
        spawner = &s;
        return s;
    }

    // The controller with a spawner and a start location; its start-up runs at the next frame.
    Zintor& BuildController(glm::vec3 start = {-2.f, 0.f, 0.f}) {
        StickSpawner& s = spawner ? *spawner : BuildSpawner();
        startLocation = &scene().CreateObject("Start");
        startLocation->transform().SetPosition(start);
        auto& o = scene().CreateObject("Controller");
        o.SetActive(false);
        controller = &o.AddComponent<Zintor>();
        controller->spawner = &s;
        controller->startLocation = startLocation;
        o.SetActive(true);
        return *controller;
    }

    // A block that belongs to no pool, standing still.
    StickBlock& LoneBlock(StickMaterial material, glm::vec3 at) {
        auto& o = scene().Clone(art().block, at, glm::quat(1.f, 0.f, 0.f, 0.f));
        auto& b = *o.GetComponent<StickBlock>();
        b.SetMaterial(material);
        if (spawner) b.spawner = spawner;
        return b;
    }

    struct Popup {
        std::string text;
        platform::Color color;
        glm::vec3 position;
        float fontSize;
    };
    // Text popups now out (handed out and active).
    std::vector<Popup> Popups() {
        std::vector<Popup> out;
        auto* manager = WaftText2D::Instance();
        for (const auto& w : manager->wafts->allObjects) {
            if (!w.alive() || !w->gameObject().activeSelf()) continue;
            const platform::TextLabel& label = *w->TextVisual();
            out.push_back({label.text(), label.color(), w->transform().position(), label.fontSize()});
        }
        return out;
    }

    static int AliveChildren(const platform::SceneObject& o) {
        int n = 0;
        for (auto* c : o.transform().children()) n += c->gameObject().IsAlive() ? 1 : 0;
        return n;
    }

    int AliveNamed(const std::string& name) {
        int n = 0;
        for (const auto& o : scene().objects()) n += (o->IsAlive() && o->name() == name) ? 1 : 0;
        return n;
    }

    platform::ScriptedInput* input = nullptr;
    Game* game = nullptr;
    PlayerItems* catalogue = nullptr;
    gfx::GUI* gui = nullptr;
    platform::SceneObject* back = nullptr;
    platform::SceneObject* blocker = nullptr;
    platform::SceneObject* scoreValue = nullptr;
    AudioManager* audio = nullptr;
    StickSpawner* spawner = nullptr;
    Zintor* controller = nullptr;
    platform::SceneObject* startLocation = nullptr;

private:
    std::optional<WorldArt> art_;
};

} // namespace game_world
