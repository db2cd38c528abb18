/*
 * Sets up small physics scenes for tests and records what their contacts report. The fixture adds
 * the physics subsystem to the engine, its helpers make objects and attach colliders or bodies,
 * and probes on those objects append to one log. A test arranges its objects, steps frames, then
 * takes the log; taking also empties it, so each take covers only what came since the one before.
 * The log outlives a single test, which is why set-up clears it.
 */
#pragma once
// A scene with 2D physics on a 50 Hz frame clock (one physics step per frame), and a behaviour that
// writes every contact report it gets into one shared log.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Physics2DSubsystem.h"
#include "platform/physics/RigidBody2D.h"
#include "support/EngineFixture.h"

namespace physics_test {

// A static inside an inline function is one object for the whole program, so every source file
// that includes this header shares the same log.
inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Logs "<own object>.<enter|stay|exit>.<other object>" and runs an optional handler.
class Probe : public platform::Behaviour {
public:
    std::function<void(Probe&, platform::Collider2D&)> onEnter, onExit;
    void OnTriggerEnter(platform::Collider2D& other) override {
        Log("enter", other);
        // The entry is logged before the handler runs, so contacts the handler itself causes
        // appear after it.
        if (onEnter) onEnter(*this, other);
    }
    void OnTriggerStay(platform::Collider2D& other) override { Log("stay", other); }
    void OnTriggerExit(platform::Collider2D& other) override {
        Log("exit", other);
        if (onExit) onExit(*this, other);
    }

private:
    void Log(const char* what, platform::Collider2D& other) {
        Events().push_back(gameObject().name() + "." + what + "." + other.gameObject().name());
    }
};

class PhysicsTest : public testing_support::EngineTest {
protected:
    PhysicsTest() : EngineTest(0.02) {}
    void SetUp() override {
        EngineTest::SetUp();
        engine().AddSubsystem(std::make_unique<platform::Physics2DSubsystem>());
        Events().clear();
    }

    platform::SceneObject& Make(const std::string& name, glm::vec2 at, platform::SceneObject* parent = nullptr) {
        auto& o = scene().CreateObject(name, parent);
        // Sets the world position after the parent is attached, so "at" is in world units even for
        // a child of a moved or scaled parent.
        o.transform().SetPosition({at.x, at.y, 0.f});
        return o;
    }
    platform::BoxCollider2D& Box(platform::SceneObject& o, glm::vec2 size, bool trigger) {
        auto& c = o.AddComponent<platform::BoxCollider2D>();
        c.SetSize(size);
        c.SetIsTrigger(trigger);
        return c;
    }
    platform::CircleCollider2D& Circle(platform::SceneObject& o, float radius, bool trigger) {
        auto& c = o.AddComponent<platform::CircleCollider2D>();
        c.SetRadius(radius);
        c.SetIsTrigger(trigger);
        return c;
    }
    platform::RigidBody2D& Body(platform::SceneObject& o, platform::BodyType type) {
        auto& b = o.AddComponent<platform::RigidBody2D>();
        b.SetBodyType(type);
        return b;
    }
    platform::Physics2D& physics() { return scene().Service<platform::Physics2D>(); }

    // The events logged since the last call.
    std::vector<std::string> Take() {
        // Swapping with an empty vector hands over the entries without copying and leaves the log
        // empty.
        std::vector<std::string> out;
        out.swap(Events());
        return out;
    }
};

} // namespace physics_test
