#pragma once
// Keeps the column of stick blocks falling through the middle of the screen: stacks each new block
// on the previous one as blocks enter the screen, chooses the materials (wood only until the first
// cut of a run, then never two steel blocks in a row), moves every block at one shared speed, fills
// the screen fast at the start of a run and stops or clears the column at its end.
#include <memory>

#include "library/Movement/Vector3andSpace.h"
#include "platform/core/Behaviour.h"
#include "platform/routine/Routine.h"

namespace platform {
class Collider2D;
class ObjectTemplate;
} // namespace platform
namespace PlenkLibrary {
template <class Script> class TemplatePool;
}
class StickBlock;

class StickSpawner : public platform::Behaviour {
    ZINTOR_REFLECT(StickSpawner)
public:
    StickSpawner();
    ~StickSpawner() override;

    // Normal scrolling speed, units per second.
    float speed = 1.f;
    // The block template (its root carries a StickBlock).
    const platform::ObjectTemplate* templateObject = nullptr;

    // A run begins: blocks entering the screen bring the next one into being; the first is placed
    // at once.
    void Begin();
    // The run is over: every block disappears and the material rule starts afresh.
    void End();
    // Runs the column at fillSpeed until the first block leaves the screen at the bottom; the
    // speed then decays back to `speed` by 5 % per physics step.
    platform::Routine FillScreen(float fillSpeed);

    // While paused, no block moves (written true when the saw dies).
    bool Paused() const { return paused; }
    void SetPaused(bool value);

    // A wooden block was cut: steel blocks may come from now on.
    void HitEffect();

    // The pool the blocks come from (made on creation).
    PlenkLibrary::TemplatePool<StickBlock>& Pool() const;
    // The movement setting every block's mover shares.
    const PlenkLibrary::Movement::SharedVector3andSpace& AutoMoveSync() const { return autoMoveSync; }
    float SpeedOverride() const { return speedOverride; }
    bool SpeedOverriden() const { return speedOverriden; }
    bool WoodLock() const { return woodLock; }

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    void Spawn();
    void SpawnTrigger(platform::Collider2D& collider);
    void FillStopTrigger(platform::Collider2D& collider);
    void TakeBackFallenCutBlocks();

    int steelBlocksCount = 0;
    int woodBlockCount = 0;
    bool paused = false;
    bool woodLock = true;
    PlenkLibrary::Movement::SharedVector3andSpace autoMoveSync;
    float speedOverride = 0.f;
    bool speedOverriden = true;
    std::unique_ptr<PlenkLibrary::TemplatePool<StickBlock>> spawner;
};
