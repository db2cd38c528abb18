#include "game/Zintor.h"

#include <stdexcept>
#include <string>

#include "effects/WaftEntity2D.h"
#include "game/Game.h"
#include "game/GameBoundaries2D.h"
#include "gameplay/Saw.h"
#include "gameplay/StickSpawner.h"
#include "interface/GUI.h"
#include "interface/GUIOverlay.h"
#include "library/Singleton.h"
#include "platform/core/Application.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"
#include "player/SawSkinItem.h"

using Assets::Scripts::User::Interface::Graphics::GUI;

platform::Ref<Zintor>& Zintor::instance() { return PlenkLibrary::Singleton<Zintor>::Slot(); }

namespace {
// The column fills the screen at this speed when a run begins.
constexpr float kFillSpeed = 20.f;
// The end-of-run panel comes up this long after the saw's death.
constexpr float kDeathDelay = 0.5f;

GUI& RequireGui() {
    GUI* gui = GUI::Instance();
    if (gui == nullptr) throw platform::MissingObjectError("the game controller needs the interface root (GUI), and there is none");
    return *gui;
}
} // namespace

void Zintor::DescribeType(platform::TypeBuilder<Zintor>& t) {
    t.Base<platform::Behaviour>()
        .Field("actions", &Zintor::actions, false)
        .Field("spawner", &Zintor::spawner).Required()
        .Field("startLocation", &Zintor::startLocation).Required()
        .Field("saw", &Zintor::saw, false)
        .Method("Begin", &Zintor::Begin)
        .Method("End", &Zintor::End)
        .Method("MainMenu", &Zintor::MainMenu)
        .Method("Swing", &Zintor::Swing)
        .Method("CheckEndConditions", &Zintor::CheckEndConditions)
        .Method("Quit", &Zintor::Quit);
}

Zintor::Zintor() = default;

void Zintor::OnCreate() {
    if (PlenkLibrary::Singleton<Zintor>::AssignOnAwake(this, instance())) WaftEntity2D::sortingLayerName() = "Effects";
}

void Zintor::OnApplicationQuit() {
    // Leaving in the middle of a run (or right after choosing a skin) keeps the best score, the
    // near-miss record and the selection reached so far; the unfinished run is not counted.
    if (started()) Game::Players()[0].Save();
}

void Zintor::OnStart() {
    Game::Players()[0].Load();
    Game::ChangeStage(GameStage::MainMenu);
    Game::Borders2D()->OnEnter.push_back(GameRect2D::ContactHandler::Bind<&Zintor::BorderEnter>(this));
    Game::Boundaries2D()->OnEnter.push_back(GameRect2D::ContactHandler::Bind<&Zintor::BoundaryEnter>(this));
}

void Zintor::OnPhysicsStep() {
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // A copy, so that an action may add to the list (which may move its entries) while it runs.
        const Action action = actions[i];
        action();
    }

    // On the main menu the back key opens the quit dialog. The stage change comes first, since the
    // dialog hides itself on every stage change.
    if (Game::Stage() != GameStage::MainMenu || !platform::Input::Key("escape")) return;
    GUI& gui = RequireGui();
    if (gui.QuitMenuIsVisible()) return;
    MainMenu();
    gui.ShowQuitMenu();
}

void Zintor::BorderEnter(platform::Collider2D& other) {
    // The saw dies when its inner circle crosses an edge of the screen; its main circle alone may.
    Saw* s = other.gameObject().GetComponent<Saw>();
    if (s != nullptr && s->MainCollider.raw() != &other) s->Kill();
}

void Zintor::BoundaryEnter(platform::Collider2D& other) { scene().Destroy(other.gameObject()); }

void Zintor::Begin() {
    const GameStage stage = Game::Stage();
    if (stage == GameStage::InGame || stage == GameStage::LevelEnd) spawner->End();
    if (stage == GameStage::InGame) End(0.f);

    PlenkLibrary::PlayerAccount& account = Game::Players()[0];
    const PlenkLibrary::SawSkinItem& skin = account.SelectedSkin();
    if (skin.templateObject == nullptr)
        throw std::logic_error("the saw skin " + std::to_string(skin.id) + " has no saw template (templateObject)");
    const platform::Transform& start = startLocation->transform();
    platform::SceneObject& clone = scene().Clone(*skin.templateObject, start.position(), start.rotation());
    Saw* s = clone.GetComponent<Saw>();
    if (s == nullptr) {
        scene().Destroy(clone);
        throw std::logic_error("the saw template " + skin.templateObject->name + " carries no Saw");
    }
    saw = s;
    s->SetEnabled(false);
    runCounted = false;

    account.SetScore(0);
    Game::ChangeStage(GameStage::InGame);
    spawner->Begin();
    StartRoutine(spawner->FillScreen(kFillSpeed));
    saw->SetEnabled(true);
    RequireGui().SetCloudSpeed(-spawner->speed);
}

void Zintor::End(float cinematicDelay) {
    if (Saw* s = saw.tryGet(); s != nullptr && s->isActiveAndEnabled()) scene().Destroy(s->gameObject());

    PlenkLibrary::PlayerAccount& account = Game::Players()[0];
    // A run is one game, however it ends: leaving or restarting within the moment after the
    // saw's death ends it a second time without counting it again.
    if (!runCounted) {
        account.SetGamesPlayed(account.GamesPlayed() + 1);
        runCounted = true;
    }
    account.Save();

    if (cinematicDelay != 0.f) {
        StartRoutine(Game::ChangeStageDelayed(GameStage::LevelEnd, cinematicDelay));
    } else {
        Game::ChangeStage(GameStage::LevelEnd);
    }
    RequireGui().SetCloudSpeed(0.f);
}

void Zintor::MainMenu() {
    const GameStage stage = Game::Stage();
    if (stage == GameStage::InGame || stage == GameStage::LevelEnd) spawner->End();
    if (stage == GameStage::InGame) End(0.f);
    Game::ChangeStage(GameStage::MainMenu);
}

void Zintor::Swing() {
    // Before the first run there is no saw; after its death the saw is gone: a tap does nothing.
    if (Saw* s = saw.tryGet()) s->Swing();
}

void Zintor::CheckEndConditions() {
    Saw* s = saw.tryGet();
    if (s != nullptr && s->isActiveAndEnabled()) return;
    GUI& gui = RequireGui();
    gui.overlay->HideBackButton();
    End(kDeathDelay);
}

void Zintor::Quit() { platform::Application::Quit(); }
