#pragma once
// One box that covers exactly the visible screen: tells the stick spawner when a block enters or
// leaves the screen.
#include "game/GameRect2D.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider2D.h"

class GameScreenArea2D : public GameRect2D {
    ZINTOR_REFLECT(GameScreenArea2D)
public:
    platform::Ref<platform::BoxCollider2D> Collider;

    void RecalculateBoundaries() override;
    void OnCreate() override;
};
