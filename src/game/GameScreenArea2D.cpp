/*
 * Fits one box collider to the screen; OnCreate must store it before the first sizing, which
 * writes through it.
 */
#include "game/GameScreenArea2D.h"

#include "game/ScreenExt.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider2D.h"

void GameScreenArea2D::DescribeType(platform::TypeBuilder<GameScreenArea2D>& t) {
    t.Base<GameRect2D>().Field("Collider", &GameScreenArea2D::Collider, false);
}

void GameScreenArea2D::OnCreate() {
    Collider = &gameObject().AddComponent<platform::BoxCollider2D>();
    AddKinematicBody();
    RecalculateBoundaries();
}

void GameScreenArea2D::RecalculateBoundaries() {
    const glm::vec3 b = ScreenExt::GetBounds();
    // The bounds are half extents: 8 x 5 gives a box of 16 x 10.
    Collider->SetSize({2.f * b.x, 2.f * b.y});
}
