/*
 * Covers the screen with one box collider, and gives access to the current play field's area
 * through an installable provider.
 */
#include "gameplay/GameScreenArea2D.h"

#include "gameplay/ScreenExt.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider2D.h"

#include <utility>

namespace {
// Function-local, so a provider installed during static initialisation of another file finds it.
GameScreenArea2D::Provider& InstalledProvider() {
    static GameScreenArea2D::Provider provider;
    return provider;
}
} // namespace

void GameScreenArea2D::DescribeType(platform::TypeBuilder<GameScreenArea2D>& t) {
    t.Base<GameRect2D>().Field("Collider", &GameScreenArea2D::Collider, false);
}

// Replaces whatever provider was there; an empty one makes Current throw.
void GameScreenArea2D::SetProvider(Provider provider) { InstalledProvider() = std::move(provider); }

GameScreenArea2D& GameScreenArea2D::Current() {
    const Provider& provider = InstalledProvider();
    if (!provider) throw platform::MissingObjectError("there is no play field: nothing provides its screen area");
    return provider();
}

void GameScreenArea2D::OnCreate() {
    // Has to be set before RecalculateBoundaries, which sizes the box through it.
    Collider = &gameObject().AddComponent<platform::BoxCollider2D>();
    AddKinematicBody();
    RecalculateBoundaries();
}

void GameScreenArea2D::RecalculateBoundaries() {
    // The bounds are half-extents, so a corner at (5, 3) gives a box of 10 x 6.
    const glm::vec3 b = ScreenExt::GetBounds();
    Collider->SetSize({2.f * b.x, 2.f * b.y});
}
