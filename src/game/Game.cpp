#include "game/Game.h"

#include <cstdint>
#include <deque>
#include <stdexcept>

#include "game/MouseController.h"
#include "gameplay/GameBoundaries2D.h"
#include "gameplay/GameScreenArea2D.h"
#include "gameplay/ScreenExt.h"
#include "library/Extensions/Vector2Ext.h"
#include "library/RoutineHost.h"
#include "library/Singleton.h"
#include "platform/core/Application.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/store/PreferenceStore.h"
#include "player/PlayerController.h"

// Chained routines run on the Game component, so that work outlives the component that started it
// (the dying saw's death chain); the play finds the field's screen area through Game. Both are
// installed at start-up, before any chain can start or any block can fall.
namespace {
const bool gameHostsRoutines = (Game::InstallAsRoutineHost(), true);
const bool gameProvidesTheField =
    (GameScreenArea2D::SetProvider([]() -> GameScreenArea2D& { return *Game::ScreenArea2D(); }), true);
} // namespace

struct Game::ClassState {
    platform::Ref<Game> instance;
    GameStage stage = GameStage::MainMenu;
    std::vector<StageHandler> stageEvents;
    // Start-time token of the newest pending delayed change; 0: none.
    float stageChangeStartTime = 0.f;
    // Counts immediate stage changes, so that a delayed change that one of them cancelled stays
    // cancelled even when its token comes round again (a change started at physics time 0, or a
    // later delayed change started in the same physics step).
    std::uint64_t stageChanges = 0;
    // The handlers each running walk started with, one per nesting depth (a handler may change
    // the stage again); kept, so that walks reuse their room.
    std::deque<std::vector<StageHandler>> walks;
    std::size_t walkDepth = 0;
};

// One per engine run: the next engine starts at the main menu with no handlers.
Game::ClassState& Game::Class() { return platform::EngineContext::Current().Get<ClassState>(); }

void Game::DescribeType(platform::TypeBuilder<Game>& t) {
    t.Base<platform::Behaviour>()
        .Requires<::MouseController>()
        .Field("DebugLog", &Game::DebugLog)
        .PrivateField("screenArea2D", &Game::screenArea2D)
        .PrivateField("borders2D", &Game::borders2D)
        .PrivateField("boundaries2D", &Game::boundaries2D)
        .PrivateField("mouseController", &Game::mouseController)
        .Method("ResetPlayerPrefs", &Game::ResetPlayerPrefs);
}

Game::Game() : DebugLog(true) {}

void Game::InstallAsRoutineHost() {
    PlenkLibrary::RoutineHost::SetProvider([]() -> platform::Behaviour& { return *Game::Instance(); });
}

Game* Game::Instance() {
    ClassState& s = Class();
    PlenkLibrary::Singleton<Game>::AssignOnCall(s.instance);
    return s.instance.tryGet();
}

GameStage Game::Stage() { return Class().stage; }

PlenkLibrary::PlayerController& Game::Players() {
    static PlenkLibrary::PlayerController players; // holds nothing: the accounts are the engine run's
    return players;
}

std::vector<Game::StageHandler>& Game::StageEvents() { return Class().stageEvents; }

platform::Ref<GameScreenArea2D> Game::ScreenArea2D() { return Instance()->screenArea2D; }
platform::Ref<GameBoundaries2D> Game::Borders2D() { return Instance()->borders2D; }
platform::Ref<GameBoundaries2D> Game::Boundaries2D() { return Instance()->boundaries2D; }
platform::Ref<::MouseController> Game::MouseController() { return Instance()->mouseController; }

void Game::OnCreate() {
    // A duplicate Game has just been scheduled for destruction; it still builds its field.
    PlenkLibrary::Singleton<Game>::AssignOnAwake(this, Class().instance);
    platform::Log::SetEnabled(DebugLog);
    mouseController = GetComponent<::MouseController>();
    PlenkLibrary::Extensions::Vector2Ext::SetScreenBoundsSource(&ScreenExt::GetBounds);

    platform::Scene& s = scene();
    screenArea2D = &s.CreateObject("Screen Area").AddComponent<GameScreenArea2D>();
    GameBoundaries2D& borders = s.CreateObject("Borders").AddComponent<GameBoundaries2D>();
    borders.Setup(10.f, 0.f);
    borders2D = &borders;
    GameBoundaries2D& boundaries = s.CreateObject("Boundaries").AddComponent<GameBoundaries2D>();
    boundaries.Setup(10.f, 10.f);
    boundaries2D = &boundaries;
}

bool Game::StageEventsChanged(const std::vector<StageHandler>& walked) {
    const std::vector<StageHandler>& now = Class().stageEvents;
    if (now.size() != walked.size()) return true;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (!(now[i] == walked[i])) return true;
    return false;
}

void Game::ChangeStage(GameStage stage) {
    ClassState& s = Class();
    s.stageChangeStartTime = 0.f;
    ++s.stageChanges;

    if (s.walks.size() <= s.walkDepth) s.walks.emplace_back();
    std::vector<StageHandler>& walked = s.walks[s.walkDepth];
    walked.assign(s.stageEvents.begin(), s.stageEvents.end());
    ++s.walkDepth;
    struct DepthGuard {
        ClassState& s;
        ~DepthGuard() {
            --s.walkDepth;
            s.walks[s.walkDepth].clear();
        }
    } guard{s};

    for (std::size_t i = 0; i < walked.size(); ++i) {
        // Called from the walk's own copy, so a handler that removes itself does not pull its own
        // callable away while it runs; the change is refused right after it returns.
        walked[i](stage);
        if (StageEventsChanged(walked))
            throw std::logic_error("the stage handlers were changed while a stage change was being announced");
    }
    s.stage = stage;
    // A run is not to be broken into (a new version of the page waits for the menu).
    platform::Application::SetBusy(stage == GameStage::InGame);
}

platform::Routine Game::ChangeStageDelayed(GameStage stage, float delay) {
    ClassState& s = Class();
    const float startTime = platform::Time::physicsTime();
    const std::uint64_t changesAtStart = s.stageChanges;
    s.stageChangeStartTime = startTime;
    co_await platform::WaitForSeconds{delay};
    if (s.stageChangeStartTime == startTime && s.stageChanges == changesAtStart) ChangeStage(stage);
}

void Game::ResetPlayerPrefs() { platform::PreferenceStore::Current().DeleteAll(); }
