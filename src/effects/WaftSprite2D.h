#pragma once
// Sprite popups: the manager of WaftSpriteEntity2D popups and the operations callers use.
#include <glm/vec3.hpp>

#include "effects/Waft2D.h"
#include "effects/WaftSpriteEntity2D.h"
#include "platform/render/Sprite.h"

class WaftSprite2D : public Waft2D<WaftSpriteEntity2D> {
    ZINTOR_REFLECT(WaftSprite2D)
public:
    // A sprite popup at `position`, drawn at the template's draw mode and size times `size`, that
    // bounces, jumps up and drifts down along (x, -1) with x drawn from [-1, 1].
    static WaftSpriteEntity2D& JumpAndFall(const platform::Sprite* sprite, float size, const glm::vec3& position);
    // A sprite popup at `position`, nine-sliced at (1, 1) × `size`, that bounces and jumps up.
    static WaftSpriteEntity2D& Jump(const platform::Sprite* sprite, float size, const glm::vec3& position);
};
