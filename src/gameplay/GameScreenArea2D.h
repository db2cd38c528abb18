#pragma once
// One box that covers exactly the visible screen: tells the stick spawner when a block enters or
// leaves the screen.
//
// The play's components find the field's screen area through Current(), which asks the provider
// that the game frame installs (Game's own area, made with Game on first demand):
//
//   GameScreenArea2D::SetProvider([]() -> GameScreenArea2D& { return *Game::ScreenArea2D(); });
#include <functional>

#include "gameplay/GameRect2D.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider2D.h"

class GameScreenArea2D : public GameRect2D {
    ZINTOR_REFLECT(GameScreenArea2D)
public:
    using Provider = std::function<GameScreenArea2D&()>;

    platform::Ref<platform::BoxCollider2D> Collider;

    // Installs the provider of the field's screen area; an empty provider removes it.
    static void SetProvider(Provider provider);
    // The field's screen area now (platform::MissingObjectError while no provider is installed).
    static GameScreenArea2D& Current();

    void RecalculateBoundaries() override;
    void OnCreate() override;
};
