#pragma once
// A popup showing a sprite (a sprite renderer on its own scene object).
#include <glm/vec2.hpp>

#include "effects/WaftEntity2D.h"
#include "platform/render/SpriteRenderer.h"

class WaftSpriteEntity2D : public WaftEntity2D {
    ZINTOR_REFLECT(WaftSpriteEntity2D)
public:
    platform::SpriteRenderer* SpriteVisual() const { return spriteVisual.tryGet(); }
    void SetSpriteVisual(platform::SpriteRenderer* renderer) { spriteVisual = renderer; }

    platform::Color GetColor() const override;
    void SetColor(platform::Color color) override;

    // The draw mode and draw size the template gave the renderer, recorded on creation: a reused
    // popup starts from them again.
    platform::SpriteDrawMode TemplateDrawMode() const { return templateDrawMode; }
    glm::vec2 TemplateSize() const { return templateSize; }

    void OnCreate() override;

private:
    platform::Ref<platform::SpriteRenderer> spriteVisual;
    platform::SpriteDrawMode templateDrawMode = platform::SpriteDrawMode::Simple;
    glm::vec2 templateSize{1.f, 1.f};
};
