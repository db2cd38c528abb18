// The engine's hot paths, timed with Google Benchmark:
//   SceneFrame       one frame of the real scene while the autoplay bot plays it (headless)
//   ContactSearch/N  one physics step over 8*N falling trigger sticks, none touching: the cost per
//                    collider (counter "ns_per_collider") should stay flat from 4x to 64x
//   ContactSearchPacked/N  the same sticks packed onto one screen (5.6 x 10 units), crossing one
//                    another, with a screen-sized area that hears them come and go (as the game's
//                    does): the sticks hear nothing of one another, so the cost per collider should
//                    stay flat too
//   Clone            a stick block cloned from its template and destroyed again
//   Popup            a text popup handed out by its manager, and the frame that steps it
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

#include "BenchSession.h"
#include "effects/WaftText2D.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/RigidBody2D.h"

namespace {

void SceneFrame(benchmark::State& state) {
    bench::Session session(1);
    session.Frames(600); // past the menu, into play
    for (auto _ : state) session.engine().Frame();
}
BENCHMARK(SceneFrame);

// A stick that falls at a steady speed and comes back in at the top, moved by code each step.
struct Faller final : platform::Behaviour {
    float speed = 0.05f;
    void OnPhysicsStep() override {
        glm::vec3 p = transform().position();
        p.y -= speed;
        if (p.y < -6.f) p.y += 12.f;
        transform().SetPosition(p);
    }
};

// Settles the world for ten steps, then times physics steps of `scene` and reports the colliders,
// the exact tests of the last step and the cost per collider (kInvert of a rate gives seconds per
// collider; the script shows it in ns).
void StepAndCount(benchmark::State& state, platform::Scene& scene, int colliders) {
    platform::Physics2D& physics = scene.Service<platform::Physics2D>();
    for (int i = 0; i < 10; ++i) {
        scene.RunPhysicsStep();
        physics.Step(0.02f);
    }
    for (auto _ : state) {
        scene.RunPhysicsStep();
        physics.Step(0.02f);
    }
    state.counters["colliders"] = colliders;
    state.counters["exact_tests"] = static_cast<double>(physics.candidateCount());
    state.counters["ns_per_collider"] = benchmark::Counter(static_cast<double>(state.iterations()) * colliders,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ContactSearch(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    platform::Engine engine(std::make_unique<platform::VirtualClock>(1.0 / 60.0));
    platform::Scene& scene = engine.scene();
    int colliders = 0;
    for (int column = 0; column < scale; ++column) {
        for (int i = 0; i < 8; ++i) {
            platform::SceneObject& stick = scene.CreateObject("stick");
            stick.transform().SetPosition({column * 2.f, -6.f + i * 1.5f, 0.f});
            auto& body = stick.AddComponent<platform::RigidBody2D>();
            body.SetBodyType(platform::BodyType::Kinematic);
            auto& box = stick.AddComponent<platform::BoxCollider2D>();
            box.SetSize({1.2f, 0.3f});
            box.SetIsTrigger(true);
            stick.AddComponent<Faller>();
            ++colliders;
        }
    }
    StepAndCount(state, scene, colliders);
}
BENCHMARK(ContactSearch)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// The play field's rectangle: hears every stick that enters or leaves it.
struct Listener final : platform::Behaviour {
    long heard = 0;
    void OnTriggerEnter(platform::Collider2D&) override { ++heard; }
    void OnTriggerExit(platform::Collider2D&) override { ++heard; }
};

void ContactSearchPacked(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    platform::Engine engine(std::make_unique<platform::VirtualClock>(1.0 / 60.0));
    platform::Scene& scene = engine.scene();
    platform::SceneObject& area = scene.CreateObject("area");
    area.AddComponent<platform::RigidBody2D>().SetBodyType(platform::BodyType::Kinematic);
    area.AddComponent<platform::BoxCollider2D>().SetSize({5.6f, 10.f});
    area.AddComponent<Listener>();
    int colliders = 1;
    // Spread evenly over the screen (a fixed sequence), at every speed and angle.
    std::uint32_t seed = 12345u;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 8 * scale; ++i) {
        platform::SceneObject& stick = scene.CreateObject("stick");
        stick.transform().SetPosition({-2.8f + 5.6f * next(), -6.f + 12.f * next(), 0.f});
        stick.transform().SetRotation(glm::angleAxis(6.2831853f * next(), glm::vec3(0.f, 0.f, 1.f)));
        auto& body = stick.AddComponent<platform::RigidBody2D>();
        body.SetBodyType(platform::BodyType::Kinematic);
        auto& box = stick.AddComponent<platform::BoxCollider2D>();
        box.SetSize({1.2f, 0.3f});
        box.SetIsTrigger(true);
        stick.AddComponent<Faller>().speed = 0.02f + 0.06f * next();
        ++colliders;
    }
    StepAndCount(state, scene, colliders);
}
BENCHMARK(ContactSearchPacked)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

void Clone(benchmark::State& state) {
    bench::Session session(1, false);
    session.Frames(2);
    const auto* stick = platform::AssetDatabase::Get().Get<platform::ObjectTemplate>("template", "StickBlock");
    platform::Scene& scene = session.scene();
    for (auto _ : state) {
        platform::SceneObject& o = scene.Clone(*stick, glm::vec3(0.f, 20.f, 0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
        scene.Destroy(o);
        scene.ReleaseDestroyed();
    }
}
BENCHMARK(Clone);

void Popup(benchmark::State& state) {
    bench::Session session(1);
    session.Frames(600);
    const std::string text = "+1";
    for (auto _ : state) {
        WaftText2D::JumpAndFall(text, platform::Color::White(), glm::vec3(0.f, 0.f, 0.f), 40.f);
        session.engine().Frame();
    }
}
BENCHMARK(Popup);

} // namespace

BENCHMARK_MAIN();
