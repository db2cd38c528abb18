/*
 * Keeps one stick block reusable: OnCreate looks up its components, OnEnable makes it visible and
 * touchable, OnHit turns it into a hidden carrier for its hit effect, and OnDisable clears what
 * the cut left behind. The isHit flag ties these together: OnHit sets it, it blocks a second cut,
 * and it is cleared only on disabling. Cuts are reported to one handler shared by all blocks,
 * which receives the block's spawner.
 */
#include "gameplay/StickBlock.h"

#include <stdexcept>

#include "library/Extensions/RandomExt.h"
#include "library/Extensions/Vector2Ext.h"
#include "library/Extensions/Vector3Ext.h"
#include "library/Movement/AutoMoveAndRotate.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

using PlenkLibrary::Extensions::RandomExt;
using PlenkLibrary::Movement::AutoMoveAndRotate;

namespace {
constexpr float kFlashed = 0.75f;
constexpr float kFlashStep = 0.05f;
constexpr int kFlashes = 5;
// The hit effect and the coin sit a little below the block's centre.
constexpr glm::vec3 kEffectOffset{0.f, -0.5f, 0.f};
// Hit effects stay with their blocks until the blocks go round again: a handful at once.
constexpr std::size_t kHitEffectsAtOnce = 8;
} // namespace

void StickBlock::DescribeType(platform::TypeBuilder<StickBlock>& t) {
    t.Base<platform::Behaviour>()
        .Field("material", &StickBlock::material)
        .Field("deathParticles", &StickBlock::deathParticles)
        .Required()
        .TemplateWith("ParticleBurst")
        .Property("IsHit", &StickBlock::IsHit)
        .Field("woodenSprites", &StickBlock::woodenSprites)
        .Field("steelSprites", &StickBlock::steelSprites)
        .PrivateField("spriteRenderer", &StickBlock::spriteRenderer)
        .PrivateField("collider", &StickBlock::collider)
        .Field("spawner", &StickBlock::spawner, false)
        .Field("coin", &StickBlock::coin, false)
        .Property("AutoMove", &StickBlock::AutoMove)
        .Property("Material", &StickBlock::Material, &StickBlock::SetMaterial);
}

namespace {
StickBlock::SpawnerCutHandler& InstalledSpawnerCutHandler() {
    static StickBlock::SpawnerCutHandler handler = nullptr;
    return handler;
}
} // namespace

// Replaces the handler for all blocks at once; with a null one OnHit skips the call.
void StickBlock::SetSpawnerCutHandler(SpawnerCutHandler handler) { InstalledSpawnerCutHandler() = handler; }

void StickBlock::SetMaterial(StickMaterial value) {
    material = value;
    switch (value) {
    case StickMaterial::Steel: spriteRenderer->SetSprite(RandomExt::RandomElement(steelSprites)); break;
    case StickMaterial::Wooden: spriteRenderer->SetSprite(RandomExt::RandomElement(woodenSprites)); break;
    default: break; // an unknown material keeps the current look
    }
}

float StickBlock::GetMaximumRadius() const {
    return PlenkLibrary::Extensions::Vector2Ext::MaximumLength(spriteRenderer->size()) *
        PlenkLibrary::Extensions::Vector3Ext::MaximumLength(transform().localScale());
}

// The check for a missing effect comes before any change, so a throw leaves the block uncut and
// its collider on.
void StickBlock::OnHit(glm::vec2 deathParticleDirection) {
    if (isHit) return;
    if (deathParticles == nullptr)
        throw std::logic_error("StickBlock on '" + gameObject().Path() + "' has no hit effect (deathParticles) to clone");
    collider->SetEnabled(false);
    isHit = true;
    // Dereferenced even when no handler is installed, so spawner must be set before the block can
    // be cut.
    platform::Behaviour& owner = *spawner;
    if (SpawnerCutHandler handler = InstalledSpawnerCutHandler()) handler(owner);
    // A hit moving left (x of -3) gives 0 degrees; one moving right, or with an x of 0, gives 180.
    const float angle = deathParticleDirection.x < 0.f ? 0.f : 180.f;
    platform::Transform& tr = transform();
    // The coin field holds the hit effect here; being a child of the block, the effect is
    // destroyed in OnDisable.
    coin = &scene().Clone(*deathParticles, tr.position() + kEffectOffset, platform::Transform::Euler(glm::vec3(0.f, 0.f, angle)),
                          &gameObject());
    // Only the renderer goes off: the object stays active so that its children, the effect and the
    // saw's coin, stay active too.
    spriteRenderer->SetEnabled(false);
}

// Five rounds of two 0.05 second waits keep the collider off for about half a second.
platform::Routine StickBlock::OnHitEffect() {
    collider->SetEnabled(false);
    for (int i = 0; i < kFlashes; ++i) {
        spriteRenderer->SetMaterialFloat(platform::SpriteRenderer::kFlashAmount, kFlashed);
        co_await platform::WaitForSeconds{kFlashStep};
        spriteRenderer->SetMaterialFloat(platform::SpriteRenderer::kFlashAmount, 0.f);
        co_await platform::WaitForSeconds{kFlashStep};
    }
    collider->SetEnabled(true);
}

void StickBlock::OnCreate() {
    if (deathParticles) scene().Reserve(*deathParticles, kHitEffectsAtOnce);
    // A cut puts the saw's coin and the hit effect under the block.
    transform().ReserveChildren(transform().childCount() + 2);
    spriteRenderer = GetComponent<platform::SpriteRenderer>();
    collider = GetComponent<platform::BoxCollider2D>();
    autoMove = GetComponent<AutoMoveAndRotate>();
    // Comes after the lookups because SetMaterial writes to spriteRenderer.
    SetMaterial(material);
}

void StickBlock::OnEnable() {
    spriteRenderer->SetEnabled(true);
    collider->SetEnabled(true);
    coin.reset();
}

void StickBlock::OnDisable() {
    // The hit effect and the saw's coin go with the use that made them. Children destroyed now
    // stay listed until the end of the frame; destroying them again does nothing.
    const auto& children = transform().children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        platform::SceneObject& child = children[i]->gameObject();
        if (child.IsAlive()) scene().Destroy(child);
    }
    isHit = false;
    // Clears a flash that was cut short, so the next use does not start tinted; the renderer may
    // already be gone, hence the test.
    if (spriteRenderer.alive()) spriteRenderer->SetMaterialFloat(platform::SpriteRenderer::kFlashAmount, 0.f);
    coin.reset();
}
