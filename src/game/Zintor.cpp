#include "game/Zintor.h"

#include <stdexcept>
#include <string>

#include "effects/WaftEntity2D.h"
#include "game/Game.h"
#include "gameplay/GameBoundaries2D.h"
#include "gameplay/Saw.h"
#include "gameplay/StickSpawner.h"
#include "library/Extensions/BehaviourExt.h"
#include "library/Extensions/RoutineExt.h"
#include "library/Singleton.h"
#include "platform/core/Application.h"
#include "platform/core/EngineContext.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"
#include "player/SawSkinItem.h"

using PlenkLibrary::Extensions::BehaviourExt;
using PlenkLibrary::Extensions::RoutineExt;

platform::Ref<Zintor>& Zintor::instance() { return PlenkLibrary::Singleton<Zintor>::Slot(); }

namespace {
// The column fills the screen at this speed when a run begins.
constexpr float kFillSpeed = 20.f;
// The end-of-run panel comes up this long after the saw's death.
constexpr float kDeathDelay = 0.5f;

struct ScreensState {
    Zintor::Screens* screens = nullptr;
    std::vector<Zintor::SwitchHandler> input;
    std::vector<Zintor::SpeedHandler> cloudSpeed;
    std::vector<Zintor::Handler> sawLost;
    std::vector<Zintor::Handler> quitMenu;
};

ScreensState& RunScreens() { return platform::EngineContext::Current().Get<ScreensState>(); }

// Calls each handler in list order, from a copy, so a handler that adds to the list does not pull
// the running one away.
template <class Handler, class... Args> void Announce(const std::vector<Handler>& handlers, Args... args) {
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        const Handler handler = handlers[i];
        handler(args...);
    }
}
} // namespace

void Zintor::SetScreens(Screens* screens) { RunScreens().screens = screens; }
void Zintor::RemoveScreens(const Screens& screens) {
    ScreensState* s = platform::EngineContext::Current().Find<ScreensState>();
    if (s != nullptr && s->screens == &screens) s->screens = nullptr;
}
std::vector<Zintor::SwitchHandler>& Zintor::InputEvents() { return RunScreens().input; }
std::vector<Zintor::SpeedHandler>& Zintor::CloudSpeedEvents() { return RunScreens().cloudSpeed; }
std::vector<Zintor::Handler>& Zintor::SawLostEvents() { return RunScreens().sawLost; }
std::vector<Zintor::Handler>& Zintor::QuitMenuEvents() { return RunScreens().quitMenu; }

void Zintor::DescribeType(platform::TypeBuilder<Zintor>& t) {
    t.Base<platform::Behaviour>()
        .Field("actions", &Zintor::actions, false)
        .Field("spawner", &Zintor::spawner)
        .Required()
        .Field("startLocation", &Zintor::startLocation)
        .Required()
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
    Saw::PointEvents().push_back(Saw::SawHandler::Bind<&Zintor::SawPoint>(this));
    Saw::DyingEvents().push_back(Saw::SawHandler::Bind<&Zintor::SawDying>(this));
    Saw::DeathEvents().push_back(Saw::SawHandler::Bind<&Zintor::SawDied>(this));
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
    if (const Screens* screens = RunScreens().screens; screens != nullptr && screens->QuitMenuIsVisible()) return;
    MainMenu();
    Announce(QuitMenuEvents());
}

void Zintor::BorderEnter(platform::Collider2D& other) {
    // The saw dies when its inner circle crosses an edge of the screen; its main circle alone may.
    Saw* s = other.gameObject().GetComponent<Saw>();
    if (s != nullptr && s->MainCollider.raw() != &other) s->Kill();
}

void Zintor::BoundaryEnter(platform::Collider2D& other) { scene().Destroy(other.gameObject()); }

void Zintor::SawPoint(Saw& /*s*/) {
    PlenkLibrary::PlayerAccount& account = Game::Players()[0];
    account.SetScore(account.Score() + 1);
}

void Zintor::SawDying(Saw& /*s*/) {
    Announce(InputEvents(), true);
    spawner->SetPaused(true);
}

void Zintor::SawDied(Saw& /*s*/) {
    // The saw is gone: the rest runs on Game's component. The run ends at once (the check finds
    // the saw gone); the input comes back one frame later.
    BehaviourExt::ChainRoutines(*Game::Instance(), RoutineExt::Do([] {
        if (Zintor* z = Zintor::Instance()) z->CheckEndConditions();
    }),
                                RoutineExt::Do([] { Announce(InputEvents(), false); }));
}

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
    Announce(CloudSpeedEvents(), -spawner->speed);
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
    Announce(CloudSpeedEvents(), 0.f);
}

void Zintor::MainMenu() {
    const GameStage stage = Game::Stage();
    if (stage == GameStage::InGame || stage == GameStage::LevelEnd) spawner->End();
    if (stage == GameStage::InGame) End(0.f);
    Game::ChangeStage(GameStage::MainMenu);
}

void Zintor::Swing() {
    // A tap on the pause button or panel stays with them.
    if (const Screens* screens = RunScreens().screens; screens != nullptr && screens->ShieldsTap(platform::Input::MousePosition()))
        return;
    // Before the first run there is no saw; after its death the saw is gone: a tap does nothing.
    if (Saw* s = saw.tryGet()) s->Swing();
}

void Zintor::CheckEndConditions() {
    Saw* s = saw.tryGet();
    if (s != nullptr && s->isActiveAndEnabled()) return;
    Announce(SawLostEvents());
    End(kDeathDelay);
}

void Zintor::Quit() { platform::Application::Quit(); }
