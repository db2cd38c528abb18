/*
 * Supplies a fixture that assembles a working interface hierarchy from plain scene objects and
 * hands the test a struct of pointers into it. The order of calls matters: catalogue and audio
 * manager first, then the interface, whose root stays inactive until its references are set. The
 * fixture owns the mixer, clips, sprites and source template, and the components get only bare
 * pointers to them, so these must outlive the scene's objects. Sounds are checked by counting the
 * sources under the audio manager that are playing a given clip.
 */
#pragma once
// The interface built in code the way the scene lays it out: the root with every panel, the
// catalogue, the audio manager with a click and an unlock sound, and helpers to read what shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "interface/GUI.h"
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
#include "library/Puppeteer/ScaleGlow.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIToggle.h"
#include "player/PlayerWorld.h"

namespace interface_world {

using namespace player_world;

// Adds no SetUp of its own, so a test gets only the parts it asks for through the Make functions.
class InterfaceWorld : public PlayerWorld {
protected:
    // The manager and the skins were given raw pointers to the mixer and the sprites, so these are
    // released only after the base has torn its world down. Clearing the sprites also makes the
    // next catalogue start again at index 0.
    void TearDown() override {
        PlayerWorld::TearDown();
        mixer_.reset();
        sprites_.clear();
    }

    // ---- audio -------------------------------------------------------------------------------
    // The manager with long sounds, so that every play is still going when a test counts it.
    AudioManager& MakeAudio() {
        // The group names must match the FindGroup calls below; Ambience and Effects are children
        // of Master.
        mixer_ = platform::AudioMixer::Parse(R"(
master:
  name: Master
  children:
    - name: Ambience
    - name: Effects
)", "test mixer");
        // 8000 * 60 samples on one channel at 8000 Hz make 60 seconds of silence. The purchase
        // clip has the same content but is a separate object, because plays are told apart by the
        // clip's address.
        click_ = platform::AudioClip::FromFloat("click", std::vector<float>(8000 * 60, 0.f), 1, 8000);
        purchase_ = platform::AudioClip::FromFloat("purchase", std::vector<float>(8000 * 60, 0.f), 1, 8000);
        // The template is a member because the manager is given its address, not a copy. Its root
        // carries the AudioSource that the counting functions look for.
        sourceTemplate_.name = "Source";
        sourceTemplate_.root.name = "Source";
        sourceTemplate_.root.Add<platform::AudioSource>();

        platform::SceneObject& o = scene().CreateObject("Audio");
        // The object stays inactive while its fields are filled, so that the manager goes live
        // with its mixer, groups and clips in place.
        o.SetActive(false);
        AudioManager& m = o.AddComponent<AudioManager>();
        m.MasterMixer = mixer_.get();
        m.templateObject = &sourceTemplate_;
        // SetField names its target with a string, so renaming the field in AudioManager also
        // means changing the string here; the compiler does not tie the two together.
        SetField(m, "masterMixerGroup", mixer_->FindGroup("Master"));
        SetField(m, "ambienceMixerGroup", mixer_->FindGroup("Ambience"));
        SetField(m, "effectsMixerGroup", mixer_->FindGroup("Effects"));
        m.ui.Click.audioClips = {click_.get()};
        m.gameplay.Swing.audioClips = {click_.get()};
        m.ui.Purchase.audioClips = {purchase_.get()};
        o.SetActive(true);
        audio_ = &m;
        return m;
    }
    // Pooled sources playing the clip now.
    int Playing(const platform::AudioClip& clip) const {
        // Looks only at the manager's direct children and skips those without an AudioSource. Two
        // overlapping plays of one clip on two sources count as 2, and a source that holds the
        // clip but has stopped counts as 0. MakeAudio must have run, since audio_ is null before
        // it.
        int n = 0;
        for (platform::Transform* t : audio_->transform().children())
            if (auto* s = t->gameObject().GetComponent<platform::AudioSource>())
                if (s->clip == &clip && s->IsPlaying()) ++n;
        return n;
    }
    // Interface clicks (the saw's swing sound plays the same clip).
    int Clicks() const { return Playing(*click_); }
    // With clips this long the result is in effect the number of purchases since the last
    // StopSounds, as long as less than a minute of sound has passed.
    int Purchases() const { return Playing(*purchase_); }
    // Silences the sources without removing them, which brings both counts back to 0 so that a
    // test can count the sounds of its next step alone.
    void StopSounds() {
        for (platform::Transform* t : audio_->transform().children())
            if (auto* s = t->gameObject().GetComponent<platform::AudioSource>()) s->Stop();
    }

    // ---- scene building ----------------------------------------------------------------------
    platform::SceneObject& Object(const std::string& name, platform::SceneObject* parent) {
        return scene().CreateObject(name, parent);
    }
    // Returns the component, not the object; callers that need the object as a parent go through
    // gameObject().
    template <class T> T& With(const std::string& name, platform::SceneObject* parent) {
        return Object(name, parent).AddComponent<T>();
    }
    template <class T> static platform::Ref<T> RefTo(T& c) { return platform::Ref<T>(&c); }
    static platform::Ref<platform::SceneObject> RefTo(platform::SceneObject& o) {
        return platform::Ref<platform::SceneObject>(&o);
    }

    // Every panel of the interface under one root, in the order of the scene.
    struct Ui {
        // These pointers are borrowed: the scene owns the objects, so a Ui may be copied freely
        // but must not be used after TearDown.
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

    // The whole interface (needs the catalogue and the audio manager first); runs one frame so
    // that every panel has subscribed.
    Ui MakeInterface() {
        Ui u;
        u.root = &Object("Interface", nullptr);
        // Holds back all the panels below until their references are set; without it a panel could
        // start with empty fields.
        u.root->SetActive(false);
        u.gui = &u.root->AddComponent<gfx::GUI>();

        platform::SceneObject& overlay = Object("Overlay", u.root);
        u.overlay = &overlay.AddComponent<gfx::GUIOverlay>();
        u.settingsButton = &Object("SettingsButton", &overlay);
        u.back = &Object("Back", &overlay);
        u.ribbon = &Object("TesterRibbon", &overlay);
        u.multiplier = &With<platform::UIText>("Multiplier", &overlay);
        u.glow = &u.multiplier->gameObject().AddComponent<PlenkLibrary::Puppeteer::ScaleGlow>();
        // Starts disabled, so a test that finds the glow enabled knows that something switched it
        // on.
        u.glow->SetEnabled(false);
        u.scoreObject = &Object("Score", &overlay);
        u.scoreLabel = &u.scoreObject->AddComponent<platform::UIText>();
        u.scoreAnimator = &u.scoreObject->AddComponent<platform::Animator>();
        u.scoreAnimator->states.push_back(PopState());
        // GUIScore sits on the overlay itself, and its ScoreObject field points to the child that
        // carries the label and the animator.
        u.score = &overlay.AddComponent<gfx::GUIScore>();
        SetField(*u.score, "ScoreObject", RefTo(*u.scoreObject));

        u.mainMenu = &With<gfx::GUIMainMenu>("MainMenu", u.root);
        u.menuBest = &With<platform::UIText>("Best", &u.mainMenu->gameObject());
        u.mainMenu->bestScore = RefTo(*u.menuBest);

        u.info = &With<gfx::GUIInfo>("Info", u.root);
        u.infoDialog = &Object("Dialog", &u.info->gameObject());
        // Hidden before the root goes live, so that a dialog found active later was opened by some
        // call and not left over from the build.
        u.infoDialog->SetActive(false);
        SetField(*u.info, "dialog", RefTo(*u.infoDialog));

        u.end = &With<gfx::GUIEnd>("End", u.root);
        u.endBackground = &With<platform::UIImage>("Background", &u.end->gameObject());
        // The saw image and both labels hang below this object and so show and hide with it, while
        // the background is its sibling and is switched separately. Unlike the info dialog, the
        // elements are left active here.
        u.endElements = &Object("Elements", &u.end->gameObject());
        u.sawImage = &With<platform::UIImage>("Saw", u.endElements);
        u.endScore = &With<platform::UIText>("Score", u.endElements);
        u.endBest = &With<platform::UIText>("Best", u.endElements);
        SetField(*u.end, "background", RefTo(*u.endBackground));
        SetField(*u.end, "elements", RefTo(*u.endElements));
        SetField(*u.end, "sawImage", RefTo(*u.sawImage));
        SetField(*u.end, "Score", RefTo(*u.endScore));
        SetField(*u.end, "BestScore", RefTo(*u.endBest));

        u.levelEnd = &With<gfx::GUILevelEnd>("LevelEnd", u.root);
        u.endingDialog = &Object("EndingDialog", &u.levelEnd->gameObject());
        u.levelScore = &With<platform::UIText>("Score", u.endingDialog);
        u.levelBest = &With<platform::UIText>("Best", u.endingDialog);
        SetField(*u.levelEnd, "EndingDialog", RefTo(*u.endingDialog));
        u.levelEnd->Score = RefTo(*u.levelScore);
        u.levelEnd->BestScore = RefTo(*u.levelBest);

        u.quit = &With<gfx::GUIQuit>("Quit", u.root);
        u.quitBackground = &With<platform::UIImage>("Background", &u.quit->gameObject());
        u.quitElements = &Object("Elements", &u.quit->gameObject());
        SetField(*u.quit, "background", RefTo(*u.quitBackground));
        SetField(*u.quit, "elements", RefTo(*u.quitElements));

        u.settings = &With<gfx::GUISettings>("Settings", u.root);
        u.settingsBackground = &With<platform::UIImage>("Background", &u.settings->gameObject());
        u.settingsElements = &Object("Elements", &u.settings->gameObject());
        u.muteToggle = &With<platform::UIToggle>("Mute", u.settingsElements);
        // A child of the settings panel, not of its elements, so switching the elements does not
        // carry the ribbon control along; it has its own reference and its own active state.
        u.ribbonControl = &Object("RibbonControl", &u.settings->gameObject());
        u.ribbonToggle = &With<platform::UIToggle>("Ribbon", u.ribbonControl);
        SetField(*u.settings, "background", RefTo(*u.settingsBackground));
        SetField(*u.settings, "elements", RefTo(*u.settingsElements));
        SetField(*u.settings, "testerRibbonControl", RefTo(*u.ribbonControl));
        u.settings->muteToggle = RefTo(*u.muteToggle);
        u.settings->testerRibbonToggle = RefTo(*u.ribbonToggle);

        u.tutorial = &With<gfx::GUITutorial>("Tutorial", u.root);
        u.hint = &Object("Hint", &u.tutorial->gameObject());
        u.hint->SetActive(false);
        u.tutorial->TutorialObject = RefTo(*u.hint);

        u.controls = &With<gfx::GUIControls>("Controls", u.root);
        u.controlElements = &Object("Elements", &u.controls->gameObject());
        SetField(*u.controls, "elements", RefTo(*u.controlElements));

        // A bare object without components: its active state is all that a test can read from it.
        u.blocker = &Object("InputBlocker", u.root);

        // The overlay was created first but is wired last, because it refers to the end and
        // settings panels built after it.
        SetField(*u.overlay, "EndMenu", RefTo(*u.end));
        SetField(*u.overlay, "SettingsMenu", RefTo(*u.settings));
        SetField(*u.overlay, "Settings", RefTo(*u.settingsButton));
        SetField(*u.overlay, "Back", RefTo(*u.back));
        SetField(*u.overlay, "TesterRibbon", RefTo(*u.ribbon));
        SetField(*u.overlay, "MultiplierValue", RefTo(*u.multiplier));
        SetField(*u.overlay, "Score", RefTo(*u.score));

        // The root gets no direct reference to the end and settings panels, which hang on the
        // overlay's fields. The level end and controls panels are given to neither, so tests reach
        // them through Ui.
        u.gui->overlay = RefTo(*u.overlay);
        u.gui->mainMenu = RefTo(*u.mainMenu);
        u.gui->info = RefTo(*u.info);
        u.gui->tutorial = RefTo(*u.tutorial);
        u.gui->quitMenu = RefTo(*u.quit);
        u.gui->inputBloker = RefTo(*u.blocker);

        // Must stay after the last reference is set, since the panels come to life here.
        u.root->SetActive(true);
        StepFrames(1);
        return u;
    }

    // The standard catalogue: skins A (default), B (Score 10), C (secret near-miss 7), D (Score 100).
    void MakeSkinCatalogue() {
        // The four textures are identical, so a sprite is recognised by its address and not by its
        // look. Shared pointers keep those addresses stable when the vector grows.
        for (int i = 0; i < 4; ++i)
            sprites_.push_back(platform::Sprite::FromTexture(
                "skin " + std::to_string(i), platform::Texture::Solid(4, 4, platform::Color::White())));
        auto a = Skin(0, Currency::Score, 0);
        // B and D are both priced in Score, so a score of 50 lies between their prices of 10 and
        // 100 and tells the two apart.
        auto b = Skin(1, Currency::Score, 10);
        auto c = Skin(2, Currency::ConsecutiveNearMisses, 7, true);
        auto d = Skin(3, Currency::Score, 100);
        // Sprite i goes to skin i, the order SpriteOf relies on.
        a.sprite = sprites_[0].get();
        b.sprite = sprites_[1].get();
        c.sprite = sprites_[2].get();
        d.sprite = sprites_[3].get();
        MakeCatalogue({a, b, c, d});
    }
    // Valid for 0 to 3 once MakeSkinCatalogue has run; the index is not checked. Compare the
    // result by address with the sprite an image shows.
    const platform::Sprite* SpriteOf(int skin) const { return sprites_[static_cast<std::size_t>(skin)].get(); }

private:
    std::unique_ptr<platform::AudioMixer> mixer_;
    std::shared_ptr<platform::AudioClip> click_;
    std::shared_ptr<platform::AudioClip> purchase_;
    platform::ObjectTemplate sourceTemplate_;
    // Null until MakeAudio sets it. The scene owns the manager, so the counting functions may be
    // used only between MakeAudio and TearDown.
    AudioManager* audio_ = nullptr;
    std::vector<std::shared_ptr<platform::Sprite>> sprites_;
};

} // namespace interface_world
