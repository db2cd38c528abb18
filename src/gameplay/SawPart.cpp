/*
 * Gives the piece a single push and spin when it starts, with strengths drawn at random and
 * directions chosen from its position; the physics body carries it from there.
 */
#include "gameplay/SawPart.h"

#include <string>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody2D.h"

void SawPart::DescribeType(platform::TypeBuilder<SawPart>& t) { t.Base<platform::Behaviour>().Method("Kill", &SawPart::Kill); }

void SawPart::Kill() { scene().Destroy(gameObject()); }

void SawPart::OnStart() {
    platform::RigidBody2D* body = GetComponent<platform::RigidBody2D>();
    if (body == nullptr) throw platform::MissingObjectError("the saw piece '" + gameObject().Path() + "' carries no RigidBody2D");
    const glm::vec3 position = transform().position();
    // Range leaves out its upper bound, so a is 0 to 299: a piece at (2, -1) that draws 120 gets
    // the force (-120, 250 to 299).
    const int a = platform::Random::Range(0, 300);
    // Pieces above the middle only fly sideways; the others are also thrown up.
    const int vertical = position.y > 0.f ? 0 : platform::Random::Range(250, 300);
    // Towards the middle of the screen.
    const int horizontal = position.x > 0.f ? -a : a;
    body->AddForce(glm::vec2(static_cast<float>(horizontal), static_cast<float>(vertical)));
    body->AddTorque(static_cast<float>(platform::Random::Range(0, 1000)));
}
