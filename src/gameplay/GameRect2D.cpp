/*
 * Forwards the three trigger callbacks to their handler lists through one shared walk, and gives
 * derived rectangles their kinematic body.
 */
#include "gameplay/GameRect2D.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/RigidBody2D.h"

void GameRect2D::DescribeType(platform::TypeBuilder<GameRect2D>& t) {
    t.Base<platform::Behaviour>()
        .Field("OnEnter", &GameRect2D::OnEnter, false)
        .Field("OnStay", &GameRect2D::OnStay, false)
        .Field("OnExit", &GameRect2D::OnExit, false)
        .Method("RecalculateBoundaries", &GameRect2D::RecalculateBoundaries);
}

void GameRect2D::OnTriggerEnter(platform::Collider2D& other) { Notify(OnEnter, other); }
void GameRect2D::OnTriggerStay(platform::Collider2D& other) { Notify(OnStay, other); }
void GameRect2D::OnTriggerExit(platform::Collider2D& other) { Notify(OnExit, other); }

void GameRect2D::Notify(const std::vector<ContactHandler>& list, platform::Collider2D& other) {
    // With A, B, C in the list, A removing itself moves B to index 0 while i goes on to 1, so C is
    // called next and B waits for the next contact.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A copy, so that a handler may remove itself (or clear the list) while it runs.
        const ContactHandler handler = list[i];
        handler(other);
    }
}

// Adds a body on each call, so derived classes call it once, in OnCreate.
void GameRect2D::AddKinematicBody() {
    auto& body = gameObject().AddComponent<platform::RigidBody2D>();
    body.SetBodyType(platform::BodyType::Kinematic);
}
