#pragma once
// One segment of the falling column. A wooden block that the saw cuts hides itself, leaves a hit
// effect (and the saw's coin) under it and keeps moving with the column. Blocks are pooled: every
// change a hit makes is undone when the block is deactivated, so the template must not have child
// objects of its own (they would be destroyed at the first deactivation).
#include <vector>

#include <glm/vec2.hpp>

#include "gameplay/ICarousable.h"
#include "gameplay/StickMaterial.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/routine/Routine.h"

namespace platform {
class BoxCollider2D;
class ObjectTemplate;
class SceneObject;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace platform
namespace PlenkLibrary::Movement {
class AutoMoveAndRotate;
}

class StickBlock final : public platform::Behaviour, public ICarousable {
    ZINTOR_REFLECT(StickBlock)
public:
    // The block's material, read directly by the saw; write it through SetMaterial so the look
    // follows.
    StickMaterial material = StickMaterial::Wooden;
    // Hit effect cloned under the block by OnHit.
    const platform::ObjectTemplate* deathParticles = nullptr;
    // Looks of each material; neither may be empty.
    std::vector<const platform::Sprite*> woodenSprites;
    std::vector<const platform::Sprite*> steelSprites;
    // What a cut tells the block's spawner. The spawner owns the relation: the block knows it only
    // as the behaviour that placed it, and the spawner's own file installs what a cut means to it.
    using SpawnerCutHandler = void (*)(platform::Behaviour&);

    // The spawner that placed the block (set on every spawn); it hears of the block's cut.
    platform::Ref<platform::Behaviour> spawner;
    // The hit effect made by the last OnHit; empty otherwise.
    platform::Ref<platform::SceneObject> coin;

    StickMaterial Material() const { return material; }
    // Stores the material and shows a random sprite of it.
    void SetMaterial(StickMaterial value);
    // True from a hit until the block is deactivated.
    bool IsHit() const { return isHit; }
    // The block's mover.
    const platform::Ref<PlenkLibrary::Movement::AutoMoveAndRotate>& AutoMove() const { return autoMove; }

    platform::SceneObject& gameObject() const override { return Behaviour::gameObject(); }
    platform::Transform& transform() const override { return Behaviour::transform(); }
    // The block's largest extent (not half of it): the spawner stacks blocks by it.
    float GetMaximumRadius() const override;

    // Installs what a cut tells the spawner (once, at start-up).
    static void SetSpawnerCutHandler(SpawnerCutHandler handler);

    // A cut by the saw, with the saw's movement as the direction of the hit effect; the block's
    // spawner hears of it (platform::MissingObjectError when the block has none). A block that is
    // already hit ignores it.
    void OnHit(glm::vec2 deathParticleDirection);
    // Flashes the block five times with its collider off.
    platform::Routine OnHitEffect();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool isHit = false;
    platform::Ref<platform::SpriteRenderer> spriteRenderer;
    platform::Ref<platform::BoxCollider2D> collider;
    platform::Ref<PlenkLibrary::Movement::AutoMoveAndRotate> autoMove;
};
