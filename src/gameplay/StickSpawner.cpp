#include "gameplay/StickSpawner.h"

#include <stdexcept>
#include <string>

#include "gameplay/GameScreenArea2D.h"
#include "gameplay/ScreenExt.h"
#include "gameplay/StickBlock.h"
#include "library/Delegate.h"
#include "library/Extensions/EnumExt.h"
#include "library/Movement/AutoMoveAndRotate.h"
#include "library/TemplatePool.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"

using PlenkLibrary::Movement::Vector3andSpace;

namespace {
// The spawner owns its blocks: it tells them how a cut reaches the spawner that placed them.
const bool spawnersHearCuts = (StickBlock::SetSpawnerCutHandler([](platform::Behaviour& owner) {
                                   if (auto* s = dynamic_cast<StickSpawner*>(&owner)) s->HitEffect();
                               }),
                               true);

constexpr int kPreloadedBlocks = 30;
// Above this score, a second wooden block in a row is left to chance.
constexpr int kPlainPatternMaxScore = 25;
// The fill speed's decay per physics step once the screen is full.
constexpr float kFillDecay = 0.95f;
} // namespace

void StickSpawner::DescribeType(platform::TypeBuilder<StickSpawner>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("steelBlocksCount", &StickSpawner::steelBlocksCount)
        .PrivateField("woodBlockCount", &StickSpawner::woodBlockCount)
        .PrivateField("paused", &StickSpawner::paused)
        .PrivateField("woodLock", &StickSpawner::woodLock)
        .Field("speed", &StickSpawner::speed)
        .PrivateField("speedOverride", &StickSpawner::speedOverride)
        .PrivateField("speedOverriden", &StickSpawner::speedOverriden)
        .Field("templateObject", &StickSpawner::templateObject)
        .Required()
        .TemplateWith("StickBlock")
        .Property("Paused", &StickSpawner::Paused, &StickSpawner::SetPaused)
        .Method("Begin", &StickSpawner::Begin)
        .Method("End", &StickSpawner::End)
        .Method("HitEffect", &StickSpawner::HitEffect);
}

// The setting exists from construction on, so OnCreate can write the speed into it. Self space
// matters: Spawn turns blocks by 180 degrees, and only along their own axis does a positive y
// carry them down.
StickSpawner::StickSpawner() : autoMoveSync(PlenkLibrary::Movement::MakeSetting()) {
    autoMoveSync->value = glm::vec3(0.f);
    autoMoveSync->space = platform::Space::Self;
}

// Defined here, where TemplatePool is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete the pool.
StickSpawner::~StickSpawner() = default;

PlenkLibrary::TemplatePool<StickBlock>& StickSpawner::Pool() const {
    if (!spawner) throw std::logic_error("StickSpawner: the block pool is made when the spawner is created");
    return *spawner;
}

void StickSpawner::OnCreate() {
    spawner = std::make_unique<PlenkLibrary::TemplatePool<StickBlock>>(gameObject(), templateObject, kPreloadedBlocks);
    autoMoveSync->value.y = speed;
}

void StickSpawner::OnStart() { transform().SetPosition(glm::vec3(0.f, ScreenExt::GetBounds().y, 0.f)); }

void StickSpawner::OnPhysicsStep() {
    TakeBackFallenCutBlocks();
    // During the fill the shared speed is left as Spawn wrote it. The flag also starts out true,
    // so nothing is written here until FillStopTrigger or End clears it.
    if (speedOverriden) return;
    float v = speed;
    // Eases the fill speed down to the normal one. With speed 1 and a fill speed of 2, the steps
    // give 1.9, 1.805, 1.715 and so on, until the override is no longer above speed.
    if (speedOverride > speed) {
        speedOverride = speedOverride * kFillDecay;
        v = speedOverride;
    }
    autoMoveSync->value.y = v;
}

// A cut block has switched its collider off, so the deactivator below the screen never meets it:
// it would fall for the rest of the run with its coin and hit effect, and the pool would keep
// making new blocks. It is switched off here instead, and so goes back to the pool, once it is out
// of sight: two of its extents below the bottom edge, which also hides a coin that moved up by one
// block.
void StickSpawner::TakeBackFallenCutBlocks() {
    if (!spawner) return;
    const float bottom = -ScreenExt::GetBounds().y;
    for (std::size_t i = 0; i < spawner->allObjects.size(); ++i) {
        StickBlock* block = spawner->allObjects[i].tryGet();
        // Uncut blocks are passed over, since their collider still works and the deactivator takes
        // them. Inactive ones are already back in the pool.
        if (block == nullptr || !block->IsHit() || !block->gameObject().activeSelf()) continue;
        // With the bottom edge at -5 and an extent of 2, a cut block is switched off once its
        // position is below -9.
        if (block->transform().position().y + 2.f * block->GetMaximumRadius() < bottom) block->gameObject().SetActive(false);
    }
}

void StickSpawner::Begin() {
    GameScreenArea2D::Current().OnEnter.push_back(GameRect2D::ContactHandler::Bind<&StickSpawner::SpawnTrigger>(this));
    Spawn();
}

void StickSpawner::End() {
    GameScreenArea2D& area = GameScreenArea2D::Current();
    PlenkLibrary::RemoveFirst(area.OnEnter, GameRect2D::ContactHandler::Bind<&StickSpawner::SpawnTrigger>(this));
    PlenkLibrary::RemoveFirst(area.OnExit, GameRect2D::ContactHandler::Bind<&StickSpawner::FillStopTrigger>(this));
    Pool().DeactivateAll();
    speedOverriden = false;
    paused = false;
    woodLock = true;
    steelBlocksCount = 0;
    woodBlockCount = 0;
}

platform::Routine StickSpawner::FillScreen(float fillSpeed) {
    GameScreenArea2D::Current().OnExit.push_back(GameRect2D::ContactHandler::Bind<&StickSpawner::FillStopTrigger>(this));
    speedOverriden = true;
    speedOverride = fillSpeed;
    co_await platform::WaitWhile{[this] { return speedOverriden; }};
}

void StickSpawner::SetPaused(bool value) {
    paused = value;
    // Before the pool exists there are no movers to switch, so only the flag is kept.
    if (!spawner) return;
    for (std::size_t i = 0; i < spawner->allObjects.size(); ++i) {
        const platform::Ref<StickBlock>& block = spawner->allObjects[i];
        if (!block.alive()) continue;
        if (auto* mover = block->AutoMove().tryGet()) mover->SetEnabled(!value);
    }
}

// The lock stays open until End closes it again. If two or more wooden blocks have been placed in
// a row by then, the very next block is steel.
void StickSpawner::HitEffect() { woodLock = false; }

void StickSpawner::SpawnTrigger(platform::Collider2D& collider) {
    if (collider.gameObject().GetComponent<StickBlock>() != nullptr) Spawn();
}

void StickSpawner::FillStopTrigger(platform::Collider2D& collider) {
    if (collider.gameObject().GetComponent<StickBlock>() == nullptr) return;
    PlenkLibrary::RemoveFirst(GameScreenArea2D::Current().OnExit,
                              GameRect2D::ContactHandler::Bind<&StickSpawner::FillStopTrigger>(this));
    speedOverriden = false;
}

void StickSpawner::Spawn() {
    if (!isActiveAndEnabled()) return;
    PlenkLibrary::TemplatePool<StickBlock>& pool = Pool();
    const platform::Ref<StickBlock> previous = pool.LastSpawned();
    StickBlock& block = pool.Get();
    platform::SceneObject& object = block.gameObject();
    object.SetName("Block_" + std::to_string(pool.allObjects.size()));

    platform::Transform& tr = block.transform();
    // Turned upside down, so that moving along its own +y carries it down the screen.
    tr.SetLocalRotation(platform::Transform::Euler(glm::vec3(0.f, 0.f, 180.f)));
    float base;
    float extent;
    if (previous.alive()) {
        base = previous->transform().position().y;
        extent = previous->GetMaximumRadius();
    } else {
        base = transform().position().y;
        extent = block.GetMaximumRadius();
    }
    tr.SetPosition(glm::vec3(transform().position().x, base + extent, 0.f));

    autoMoveSync->value.y = speedOverride > 0.f ? speedOverride : speed;
    PlenkLibrary::Movement::AutoMoveAndRotate& mover = *block.AutoMove();
    mover.moveUnitsPerSecond = autoMoveSync;
    block.spawner = this;
    mover.SetEnabled(true);

    StickMaterial chosen;
    if (woodLock || steelBlocksCount >= 1) {
        chosen = StickMaterial::Wooden;
    } else if (woodBlockCount >= 2) {
        chosen = StickMaterial::Steel;
    } else if (woodBlockCount == 1 && PlenkLibrary::PlayerController()[0].Score() <= kPlainPatternMaxScore) {
        chosen = StickMaterial::Wooden;
    } else {
        chosen = PlenkLibrary::Extensions::EnumExt::Random<StickMaterial>();
    }
    block.SetMaterial(chosen);
    if (chosen == StickMaterial::Wooden) {
        steelBlocksCount = 0;
        ++woodBlockCount;
    } else if (chosen == StickMaterial::Steel) {
        woodBlockCount = 0;
        ++steelBlocksCount;
    }
}
