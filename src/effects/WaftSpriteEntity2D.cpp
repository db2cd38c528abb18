/*
 * Binds a popup to the sprite renderer on its own object and passes colour reads and writes
 * through to it.
 */
#include "effects/WaftSpriteEntity2D.h"

#include "platform/core/SceneObject.h"

void WaftSpriteEntity2D::DescribeType(platform::TypeBuilder<WaftSpriteEntity2D>& t) { t.Base<WaftEntity2D>(); }

void WaftSpriteEntity2D::OnCreate() {
    WaftEntity2D::OnCreate();
    spriteVisual = GetComponent<platform::SpriteRenderer>();
    // Recorded before WaftSprite2D resizes the renderer; without one, the defaults Simple and (1,
    // 1) stay.
    if (const platform::SpriteRenderer* renderer = spriteVisual.tryGet()) {
        templateDrawMode = renderer->drawMode();
        templateSize = renderer->size();
    }
}

platform::Color WaftSpriteEntity2D::GetColor() const { return spriteVisual->color(); }

void WaftSpriteEntity2D::SetColor(platform::Color color) { spriteVisual->SetColor(color); }
