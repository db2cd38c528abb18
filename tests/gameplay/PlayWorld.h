/*
 * Builds a small but working game inside a test scene and offers ways to look at the result. SetUp
 * prepares screen, preferences, physics, input and random numbers, then creates the catalogue,
 * interface, audio and popups; a test adds spawner, controller or blocks as it needs them. The
 * builders that add game components keep the object inactive until its fields are filled, then
 * switch it on. The templates they clone or hand out live in one shared Art object, while the
 * fixture's members point at what was built for the current test.
 */
#pragma once
// The smallest world in which a run can be played: the Game with its play field and 2D physics,
// the catalogue with six skins, a bare interface (overlay with score, quit dialog, input blocker,
// cloud background), the audio manager with one distinct long clip per gameplay sound, the text
// popup manager, and builders for the stick spawner, the controller and lone blocks. Templates
// are built in code, once per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "effects/WaftEntity2D.h"
#include "effects/WaftText2D.h"
#include "effects/WaftTextEntity2D.h"
#include "game/Game.h"
#include "game/GameBoundaries2D.h"
#include "game/GameScreenArea2D.h"
#include "game/Zintor.h"
#include "gameplay/CoinParent.h"
#include "gameplay/Saw.h"
#include "gameplay/SawDeath.h"
#include "gameplay/SawMoveAndRotate.h"
#include "gameplay/SawPart.h"
#include "gameplay/SpawnerEntityDeactivator.h"
#include "gameplay/StickBlock.h"
#include "gameplay/StickSpawner.h"
#include "interface/GUI.h"
#include "interface/GUIBackground.h"
#include "interface/GUIOverlay.h"
#include "interface/GUIQuit.h"
#include "interface/GUIScore.h"
#include "library/Extensions/RandomExt.h"
#include "library/Movement/AutoMoveAndRotate.h"
#include "library/TemplatePool.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2DSubsystem.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Animator.h"
#include "platform/window/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/Texture.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"
#include "player/PlayerItems.h"
#include "player/SawSkinItem.h"
#include "support/EngineFixture.h"

namespace play_test {

namespace gfx = Assets::Scripts::User::Interface::Graphics;
using PlenkLibrary::Movement::AutoMoveAndRotate;

// Writes a member through the type registry (for fields the scene sets that code cannot reach).
template <class C, class V> void SetField(C& component, const char* name, V value) {
    // The member is found by its registered name, so a renamed field fails here at run time and
    // not in the compiler. ASSERT_NE leaves only this function, so the calling test carries on
    // after a failure. V is deduced from the argument and the value is boxed as that type, which
    // is why callers wrap scene pointers in platform::Ref themselves.
    const platform::MemberInfo* m = platform::TypeOf<C>().FindMember(name);
    ASSERT_NE(m, nullptr) << name;
    m->setter(static_cast<void*>(&component), platform::Value::Of<V>(std::move(value)));
}

// Pictures, sounds and templates, made once.
struct Art {
    // Owners of the pictures and sounds. The templates below keep raw pointers to the sprites, and
    // being declared later they are destroyed earlier, so no template outlives a sprite it points
    // to.
    std::shared_ptr<platform::Sprite> wood1, wood2, steel1, steel2, sawSprite;
    std::shared_ptr<platform::AudioClip> swing, woodImpact, nearMiss, steelImpact, click, purchase;
    std::unique_ptr<platform::AudioMixer> mixer;
    // They also point at each other: block at hitEffect, saw at death and coin. Those addresses
    // hold because Art is built in place and handed out by reference.
    platform::ObjectTemplate hitEffect, block, coin, death, saw, popup, source;

    static Art& Get() {
        // Built at the first call and kept until the process ends. A test that changes a template
        // changes it for every test that runs after it in the same process.
        static Art art;
        return art;
    }

    // Blocks are 0.4 wide and 1.6 tall; the saw's picture is 1 x 1.
    Art() {
        // Ten pixels make one unit, so a 4 x 16 texture becomes 0.4 x 1.6 and a 10 x 10 one
        // becomes 1 x 1. The pivot is the centre.
        auto sprite = [](const char* name, int w, int h, platform::Color c) {
            return platform::Sprite::FromTexture(name, platform::Texture::Solid(w, h, c, name), {0.5f, 0.5f}, 10.f);
        };
        wood1 = sprite("wood1", 4, 16, {0.6f, 0.4f, 0.2f, 1.f});
        wood2 = sprite("wood2", 4, 16, {0.7f, 0.5f, 0.3f, 1.f});
        steel1 = sprite("steel1", 4, 16, {0.6f, 0.6f, 0.6f, 1.f});
        steel2 = sprite("steel2", 4, 16, {0.7f, 0.7f, 0.7f, 1.f});
        sawSprite = sprite("saw", 10, 10, platform::Color::White());

        // Ten seconds each, so a sound counted in a test is still playing when it is looked for.
        auto clip = [](const char* name) {
            // 80000 silent mono samples at 8000 per second. Each call makes a separate clip
            // object, so a playing sound can be recognised by its clip pointer although all of
            // them sound alike.
            return platform::AudioClip::FromFloat(name, std::vector<float>(8000 * 10, 0.f), 1, 8000);
        };
        swing = clip("swing");
        woodImpact = clip("wood");
        nearMiss = clip("nearmiss");
        steelImpact = clip("steel");
        click = clip("click");
        purchase = clip("purchase");
        // BuildAudio looks the groups up by these names, so a change here has to be made there
        // too.
        mixer = platform::AudioMixer::Parse(R"(master:
  name: Master
  exposed: Master
  children:
    - name: Ambience
      exposed: Ambience
    - name: Effects
      exposed: Effects
)",
                                            "test mixer");

        // Has a name but no components: a block can point to an effect template without any
        // particles to simulate.
        hitEffect.name = "HitEffect";
        hitEffect.root.name = "HitEffect";

        block.name = "Block";
        block.root.name = "Block";
        block.root.Add<platform::SpriteRenderer>();
        auto& box = block.root.Add<platform::BoxCollider2D>();
        box.Set("isTrigger", true);
        // The same size as the block's picture, so what touches on screen touches in the physics.
        // Change both together.
        box.Set("size", glm::vec2(0.4f, 1.6f));
        block.root.Add<AutoMoveAndRotate>();
        auto& sb = block.root.Add<StickBlock>();
        sb.Set("woodenSprites", std::vector<const platform::Sprite*>{wood1.get(), wood2.get()});
        sb.Set("steelSprites", std::vector<const platform::Sprite*>{steel1.get(), steel2.get()});
        // The cast gives the value the type const ObjectTemplate*; the bare address would be a
        // pointer to a non-const template.
        sb.Set("deathParticles", static_cast<const platform::ObjectTemplate*>(&hitEffect));

        coin.name = "Coin";
        coin.root.name = "Coin";
        // The path names a child that is only added on the next line, so the two names must agree.
        coin.root.Add<CoinParent>().SetPath("coin", "Coin");
        auto& animator = coin.root.AddChild("Coin").Add<platform::Animator>();
        std::vector<platform::AnimatorState> states(2);
        states[0].name = "CoinMoveUpStart";
        states[1].name = "CoinMoveDownStart";
        for (auto& s : states) {
            platform::AnimationTrack track;
            track.property = platform::AnimatedProperty::LocalScale;
            // Both keys hold scale 1, so playing a state for its half second changes nothing
            // visible, while the animator still reports its name and time.
            track.keys = {{0.f, glm::vec3(1.f)}, {0.5f, glm::vec3(1.f)}};
            s.tracks.push_back(track);
        }
        animator.Set("states", states);

        death.name = "SawDeath";
        death.root.name = "SawDeath";
        death.root.Add<SawDeath>();
        // Two pieces, 0.2 to the left and right of the root. Their different names let a test find
        // each one.
        for (int i = 0; i < 2; ++i) {
            auto& piece = death.root.AddChild(i == 0 ? "PieceLeft" : "PieceRight");
            piece.position = glm::vec3(i == 0 ? -0.2f : 0.2f, 0.f, 0.f);
            piece.Add<platform::RigidBody2D>();
            auto& c = piece.Add<platform::CircleCollider2D>();
            c.Set("isTrigger", true);
            c.Set("radius", 0.1f);
            piece.Add<SawPart>();
        }

        // A saw of radius 0.5 (inner circle 0.4) on a flat-ish track around y = 0.
        saw.name = "Saw";
        saw.root.name = "Saw";
        auto& body = saw.root.Add<platform::RigidBody2D>();
        // A kinematic body is not pulled by gravity or pushed by contacts; its position comes from
        // the movement component.
        body.Set("bodyType", platform::BodyType::Kinematic);
        auto& main = saw.root.Add<platform::CircleCollider2D>();
        main.Set("isTrigger", true);
        // Half the width of the 1 x 1 picture, so the collider and the visible saw have the same
        // edge.
        main.Set("radius", 0.5f);
        saw.root.Add<SawMoveAndRotate>();
        auto& s = saw.root.Add<Saw>();
        s.Set("DeathTemplate", static_cast<const platform::ObjectTemplate*>(&death));
        s.SetPath("SpriteObject", "Sprite");
        s.Set("RewardObject", static_cast<const platform::ObjectTemplate*>(&coin));
        // The dot stands for the root itself, which carries the circle set up above; SpriteObject
        // points at the child added below.
        s.SetPath("MainCollider", ".");
        saw.root.AddChild("Sprite").Add<platform::SpriteRenderer>().Set("sprite",
                                                                       static_cast<const platform::Sprite*>(sawSprite.get()));

        popup.name = "Popup";
        popup.root.name = "Popup";
        popup.root.Add<platform::TextLabel>();
        popup.root.Add<WaftTextEntity2D>();

        source.name = "Source";
        source.root.name = "Source";
        source.root.Add<platform::AudioSource>();
    }
};

// A visible area of 6 x 10 (half-sizes 3 and 5), one physics step per frame.
class PlayWorld : public testing_support::EngineTest {
protected:
    // Each frame advances 0.02 seconds, so 50 frames make one second.
    PlayWorld() : EngineTest(0.02) {}

    void SetUp() override {
        platform::Screen::SetSize(600, 1000);
        EngineTest::SetUp();
        store = platform::PreferenceStore::InMemory();
        // Made current before the game is created, so that what is read or saved through the
        // current store stays in memory and each test starts from an empty one. The store is
        // passed as a raw pointer; the fixture keeps ownership.
        platform::PreferenceStore::SetCurrent(store.get());
        engine().AddSubsystem(std::make_unique<platform::Physics2DSubsystem>());
        auto in = std::make_unique<platform::ScriptedInput>();
        // Taken before the move, which leaves `in` empty. The engine owns the input from then on,
        // and this pointer is how a test scripts it.
        input = in.get();
        engine().AddSubsystem(std::move(in));
        // A fixed seed makes random choices repeat from run to run.
        PlenkLibrary::Extensions::RandomExt::Seed(7);

        game = Game::Instance();
        BuildCatalogue();
        BuildInterface();
        BuildAudio();
        BuildPopups();
    }

    static Art& art() { return Art::Get(); }

    // ---- the world ------------------------------------------------------------------------------

    // Six skins; the sixth (index 5) is unlocked by a near-miss record of `nearMissCost`.
    void BuildCatalogue(double nearMissCost = 3.0) {
        auto& o = scene().CreateObject("Catalogue");
        o.SetActive(false);
        catalogue = &o.AddComponent<PlenkLibrary::Player::PlayerItems>();
        // The getter yields a pointer to the component's own vector, not a copy, so the resize and
        // the edits below act on the live catalogue. References to skins do not survive a later
        // resize.
        auto* skins = platform::TypeOf<PlenkLibrary::Player::PlayerItems>()
                          .FindMember("sawSkins")
                          ->getter(static_cast<void*>(catalogue))
                          .AsPtr<std::vector<PlenkLibrary::SawSkinItem>>();
        skins->resize(6);
        for (int i = 0; i < 6; ++i) {
            auto& skin = (*skins)[static_cast<std::size_t>(i)];
            skin.id = i;
            // With the default argument the costs run 0, 10, 20, 30, 40 and then 3. Only the last
            // is counted in consecutive near misses, the others in score.
            skin.cost = i == 5 ? nearMissCost : 10.0 * i;
            skin.currency = i == 5 ? PlenkLibrary::Currency::ConsecutiveNearMisses : PlenkLibrary::Currency::Score;
            // The skins share one template, so choosing another skin changes neither size nor
            // colliders.
            skin.templateObject = &art().saw;
        }
        o.SetActive(true);
    }

    void BuildInterface() {
        auto& root = scene().CreateObject("UI");
        // Everything below hangs under this root, so one inactive flag holds back the whole tree
        // until the references between its parts are set.
        root.SetActive(false);
        auto& overlayObject = scene().CreateObject("Overlay", &root);
        auto& settings = scene().CreateObject("Settings", &overlayObject);
        // The quit dialog has a child called "Back" as well, so a search by name could be
        // ambiguous; the member keeps this one.
        back = &scene().CreateObject("Back", &overlayObject);
        auto& ribbon = scene().CreateObject("Ribbon", &overlayObject);
        auto& scoreObject = scene().CreateObject("Score", &overlayObject);
        scoreValue = &scene().CreateObject("Value", &scoreObject);
        scoreValue->AddComponent<platform::UIText>();
        scoreValue->AddComponent<platform::Animator>().states.resize(1);
        // A single state with no tracks: it can be played by name and moves nothing.
        scoreValue->GetComponent<platform::Animator>()->states[0].name = "ScalePop";
        auto& score = scoreObject.AddComponent<gfx::GUIScore>();
        score.ScoreObject = scoreValue;
        auto& overlay = overlayObject.AddComponent<gfx::GUIOverlay>();
        // These overlay and quit fields are written through the registry, whereas the fields of
        // GUI and GUIScore are assigned directly.
        SetField(overlay, "Settings", platform::Ref<platform::SceneObject>(&settings));
        SetField(overlay, "Back", platform::Ref<platform::SceneObject>(back));
        SetField(overlay, "TesterRibbon", platform::Ref<platform::SceneObject>(&ribbon));
        SetField(overlay, "Score", platform::Ref<gfx::GUIScore>(&score));

        auto& quitObject = scene().CreateObject("Quit", &root);
        auto& quitBack = scene().CreateObject("Back", &quitObject);
        auto& quitImage = quitBack.AddComponent<platform::UIImage>();
        auto& quitElements = scene().CreateObject("Elements", &quitObject);
        auto& quit = quitObject.AddComponent<gfx::GUIQuit>();
        SetField(quit, "background", platform::Ref<platform::UIImage>(&quitImage));
        SetField(quit, "elements", platform::Ref<platform::SceneObject>(&quitElements));

        auto& background = scene().CreateObject("Background", &root).AddComponent<gfx::GUIBackground>();
        blocker = &scene().CreateObject("Blocker", &root);

        gui = &root.AddComponent<gfx::GUI>();
        gui->overlay = &overlay;
        gui->quitMenu = &quit;
        gui->background = &background;
        gui->inputBloker = blocker;
        root.SetActive(true);
        // Comes after the activation, so that the dialog is hidden once the interface is up and a
        // test starts with it closed.
        quit.Hide();
    }

    void BuildAudio() {
        auto& o = scene().CreateObject("Audio");
        o.SetActive(false);
        audio = &o.AddComponent<AudioManager>();
        audio->MasterMixer = art().mixer.get();
        audio->templateObject = &art().source;
        // The groups come from the same mixer that was just assigned as MasterMixer, by the names
        // in its description.
        SetField(*audio, "masterMixerGroup", art().mixer->FindGroup("Master"));
        SetField(*audio, "ambienceMixerGroup", art().mixer->FindGroup("Ambience"));
        SetField(*audio, "effectsMixerGroup", art().mixer->FindGroup("Effects"));
        // One clip per sampler leaves nothing to chance: whichever way a clip is picked, it is
        // this one, and counting the clip counts the sampler's sounds.
        audio->gameplay.Swing.audioClips = {art().swing.get()};
        audio->gameplay.WoodImpact.audioClips = {art().woodImpact.get()};
        audio->gameplay.NearMiss.audioClips = {art().nearMiss.get()};
        audio->gameplay.SteelImpact.audioClips = {art().steelImpact.get()};
        audio->ui.Click.audioClips = {art().click.get()};
        audio->ui.Purchase.audioClips = {art().purchase.get()};
        o.SetActive(true);
    }

    void BuildPopups() {
        auto& o = scene().CreateObject("Popups");
        // Kept inactive until the template is known, since the popups are made from it.
        o.SetActive(false);
        auto& popups = o.AddComponent<WaftText2D>();
        popups.expectedCount = 4;
        popups.templateObject = &art().popup;
        o.SetActive(true);
    }

    // The spawner at the top edge of the screen (after the first frame), with the test block template.
    StickSpawner& BuildSpawner(float speed = 1.f, const platform::ObjectTemplate* blockTemplate = nullptr) {
        auto& o = scene().CreateObject("Spawner");
        o.SetActive(false);
        auto& s = o.AddComponent<StickSpawner>();
        // Null selects the shared block. A template passed in by a test is kept as a pointer and
        // has to outlive the spawner.
        s.templateObject = blockTemplate ? blockTemplate : &art().block;
        s.speed = speed;
        o.SetActive(true);
        // Remembered for BuildController and LoneBlock. A second call replaces the pointer but
        // leaves the earlier spawner in the scene.
        spawner = &s;
        return s;
    }

    // The controller with a spawner and a start location; its start-up runs at the next frame.
    Zintor& BuildController(glm::vec3 start = {-2.f, 0.f, 0.f}) {
        // An existing spawner is reused, so a test that wants another speed or template calls
        // BuildSpawner first. Otherwise one with speed 1 and the shared block is made here.
        StickSpawner& s = spawner ? *spawner : BuildSpawner();
        startLocation = &scene().CreateObject("Start");
        startLocation->transform().SetPosition(start);
        auto& o = scene().CreateObject("Controller");
        o.SetActive(false);
        controller = &o.AddComponent<Zintor>();
        // Both references are in place before the object is switched on, ready for the
        // controller's start-up.
        controller->spawner = &s;
        controller->startLocation = startLocation;
        o.SetActive(true);
        return *controller;
    }

    // A block that belongs to no pool, standing still.
    StickBlock& LoneBlock(StickMaterial material, glm::vec3 at) {
        // The quaternion with w = 1 is no rotation, so the block stands upright at `at`.
        auto& o = scene().Clone(art().block, at, glm::quat(1.f, 0.f, 0.f, 0.f));
        auto& b = *o.GetComponent<StickBlock>();
        b.SetMaterial(material);
        // Without a spawner the block keeps what the template gave it, so a test can use single
        // blocks with no column at all.
        if (spawner) b.spawner = spawner;
        return b;
    }

    // ---- looking at it --------------------------------------------------------------------------

    static PlenkLibrary::PlayerAccount& Account() { return Game::Players()[0]; }

    // Sounds still playing with the clip of one sampler.
    int Playing(const platform::AudioClip* clip) {
        int n = 0;
        // The order of the tests matters: a source may have been destroyed, so alive() must come
        // before any access through it. Inactive sources are skipped, and clips are compared by
        // pointer. Two overlapping plays of one clip count as 2.
        for (const auto& s : audio->Sources().allObjects)
            if (s.alive() && s->gameObject().activeSelf() && s->clip == clip && s->IsPlaying()) ++n;
        return n;
    }

    // Holds copies, so a list taken earlier can still be compared after its popups have moved,
    // faded or been put away.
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
            // The list also holds popups that are waiting for reuse, which are inactive, and may
            // hold destroyed ones, which must not be dereferenced.
            if (!w.alive() || !w->gameObject().activeSelf()) continue;
            const platform::TextLabel& label = *w->TextVisual();
            out.push_back({label.text(), label.color(), w->transform().position(), label.fontSize()});
        }
        return out;
    }

    static int AliveChildren(const platform::SceneObject& o) {
        int n = 0;
        // Looks at direct children only, and passes over those already destroyed but still listed.
        for (auto* c : o.transform().children()) n += c->gameObject().IsAlive() ? 1 : 0;
        return n;
    }

    int AliveNamed(const std::string& name) {
        int n = 0;
        // Compares the exact name across the whole scene at any depth, inactive objects included.
        // One cloned coin counts as 2, because its root and its child are both called "Coin".
        for (const auto& o : scene().objects()) n += (o->IsAlive() && o->name() == name) ? 1 : 0;
        return n;
    }

    std::unique_ptr<platform::PreferenceStore> store;
    // From here on the pointers own nothing: the engine or the scene holds the objects, and a
    // pointer is of no use once its object is destroyed. Those for spawner, controller and start
    // location stay null until their builder is called.
    platform::ScriptedInput* input = nullptr;
    Game* game = nullptr;
    PlenkLibrary::Player::PlayerItems* catalogue = nullptr;
    gfx::GUI* gui = nullptr;
    platform::SceneObject* back = nullptr;
    platform::SceneObject* blocker = nullptr;
    platform::SceneObject* scoreValue = nullptr;
    AudioManager* audio = nullptr;
    StickSpawner* spawner = nullptr;
    Zintor* controller = nullptr;
    platform::SceneObject* startLocation = nullptr;
};

} // namespace play_test
