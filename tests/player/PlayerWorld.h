#pragma once
// The smallest world for the player data and the interface: a fresh in-memory preference store,
// no accounts, no stage handlers, and builders for a catalogue and for the interface root with
// its score label.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/Game.h"
#include "interface/GUI.h"
#include "interface/GUIOverlay.h"
#include "interface/GUIScore.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Animator.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/UIText.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"
#include "player/PlayerItems.h"
#include "player/SawSkinItem.h"
#include "support/EngineFixture.h"

namespace player_world {

using PlenkLibrary::Currency;
using PlenkLibrary::PlayerAccount;
using PlenkLibrary::PlayerController;
using PlenkLibrary::SawSkinItem;
using PlenkLibrary::Player::PlayerItem;
using PlenkLibrary::Player::PlayerItems;
namespace gfx = Assets::Scripts::User::Interface::Graphics;

// Sets a reflected field (public or not) by name, the way a scene file does.
template <class C, class V> void SetField(C& obj, std::string_view name, V value) {
    const platform::MemberInfo* m = platform::TypeOf<C>().FindMember(name);
    ASSERT_NE(m, nullptr) << platform::TypeOf<C>().name << " has no member " << name;
    if constexpr (std::is_base_of_v<platform::Object, C>) {
        m->Set(platform::InstanceOf(obj), platform::Value::Of<V>(std::move(value)));
    } else {
        m->Set(platform::Instance{&obj, &platform::TypeOf<C>()}, platform::Value::Of<V>(std::move(value)));
    }
}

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

// A state that changes the scale for a quarter second.
inline platform::AnimatorState PopState() {
    platform::AnimatorState s;
    s.name = "ScalePop";
    platform::AnimationTrack track;
    track.property = platform::AnimatedProperty::LocalScale;
    track.keys = {{0.f, glm::vec3(1.f)}, {0.1f, glm::vec3(1.3f)}, {0.25f, glm::vec3(1.f)}};
    s.tracks.push_back(track);
    return s;
}

class PlayerWorld : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        store_ = platform::PreferenceStore::InMemory();
        platform::PreferenceStore::SetCurrent(store_.get());
    }
    void TearDown() override {
        EngineTest::TearDown();
        store_.reset();
    }

    platform::PreferenceStore& store() { return *store_; }
    PlayerAccount& Account() { return Game::Players()[0]; }

    PlayerItems& MakeCatalogue(std::vector<SawSkinItem> skins, std::vector<PlayerItem> misc = {Misc(100)}) {
        platform::SceneObject& o = scene().CreateObject("Catalogue");
        o.SetActive(false);
        PlayerItems& items = o.AddComponent<PlayerItems>();
        SetField(items, "sawSkins", std::move(skins));
        SetField(items, "misc", std::move(misc));
        o.SetActive(true);
        return items;
    }

    // The interface root with an overlay whose score label pops with "ScalePop".
    struct ScoreUi {
        gfx::GUI* gui = nullptr;
        gfx::GUIOverlay* overlay = nullptr;
        gfx::GUIScore* score = nullptr;
        platform::UIText* label = nullptr;
        platform::Animator* animator = nullptr;
    };
    ScoreUi MakeScoreInterface() {
        ScoreUi ui;
        platform::SceneObject& root = scene().CreateObject("Interface");
        root.SetActive(false);
        ui.gui = &root.AddComponent<gfx::GUI>();
        platform::SceneObject& overlayObject = scene().CreateObject("Overlay", &root);
        ui.overlay = &overlayObject.AddComponent<gfx::GUIOverlay>();
        platform::SceneObject& scoreLabel = scene().CreateObject("Score", &overlayObject);
        ui.label = &scoreLabel.AddComponent<platform::UIText>();
        ui.animator = &scoreLabel.AddComponent<platform::Animator>();
        ui.animator->states.push_back(PopState());
        ui.score = &overlayObject.AddComponent<gfx::GUIScore>();
        SetField(*ui.score, "ScoreObject", platform::Ref<platform::SceneObject>(&scoreLabel));
        SetField(*ui.overlay, "Score", platform::Ref<gfx::GUIScore>(ui.score));
        SetField(*ui.gui, "overlay", platform::Ref<gfx::GUIOverlay>(ui.overlay));
        root.SetActive(true);
        return ui;
    }
    // Whether the label has popped since the last call (and forgets it).
    static bool Popped(ScoreUi& ui) {
        const bool popped = ui.animator->isPlaying() && ui.animator->currentState() &&
                            ui.animator->currentState()->name == "ScalePop";
        ui.animator->Stop();
        return popped;
    }

private:
    std::unique_ptr<platform::PreferenceStore> store_;
};

} // namespace player_world
