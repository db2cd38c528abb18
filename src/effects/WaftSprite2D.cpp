/*
 * Takes a popup from the pool, gives its renderer a sprite and a draw size, then requests the
 * motion. The popup measures its world bounds at its first Step, so the size set here also decides
 * how far it moves and how long it lives.
 */
#include "effects/WaftSprite2D.h"

#include "platform/core/Random.h"

void WaftSprite2D::DescribeType(platform::TypeBuilder<WaftSprite2D>& t) { t.Base<Waft2D<WaftSpriteEntity2D>>(); }

namespace {
platform::SpriteRenderer& RendererOf(WaftSpriteEntity2D& waft) {
    platform::SpriteRenderer* renderer = waft.SpriteVisual();
    if (renderer == nullptr) throw platform::MissingObjectError("the sprite popup " + waft.name() + " has no sprite renderer");
    return *renderer;
}
} // namespace

WaftSpriteEntity2D& WaftSprite2D::JumpAndFall(const platform::Sprite* sprite, float size, const glm::vec3& position) {
    WaftSpriteEntity2D& waft = Take(position);
    platform::SpriteRenderer& renderer = RendererOf(waft);
    renderer.SetSprite(sprite);
    // A reused popup starts again from the template's drawing, not from its previous use's size.
    renderer.SetDrawMode(waft.TemplateDrawMode());
    // Scales the recorded template size, so reuse never compounds: a (2, 1) template at 1.5 gives
    // (3, 1.5) every time.
    renderer.SetSize(waft.TemplateSize() * size);
    waft.Bounce();
    waft.Jump(glm::vec3(0.f, 1.f, 0.f));
    // Fall normalises this, so the drift leans at most 45 degrees from straight down.
    waft.Fall(glm::vec3(platform::Random::Range(-1.f, 1.f), -1.f, 0.f));
    return waft;
}

WaftSpriteEntity2D& WaftSprite2D::Jump(const platform::Sprite* sprite, float size, const glm::vec3& position) {
    WaftSpriteEntity2D& waft = Take(position);
    platform::SpriteRenderer& renderer = RendererOf(waft);
    renderer.SetSprite(sprite);
    renderer.SetDrawMode(platform::SpriteDrawMode::Sliced);
    renderer.SetSize(glm::vec2(1.f, 1.f));
    // Starts from the (1, 1) just set, whatever an earlier use left: 2 gives (2, 2).
    renderer.SetSize(renderer.size() * size);
    waft.Bounce();
    waft.Jump(glm::vec3(0.f, 1.f, 0.f));
    return waft;
}
