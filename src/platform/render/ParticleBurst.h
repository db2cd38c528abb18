#pragma once
// A burst of sprite particles: each time it is enabled (and on Emit) it throws `count` particles
// from the object's world position, each with a speed drawn from [speedMin, speedMax] in a
// direction within the cone of `coneAngle` degrees around `direction` (degrees from the object's
// local x axis; 90 points up). Rotating the object turns the cone. Particles fall with `gravity`
// (world units per second squared), spin, live a time drawn from [lifetimeMin, lifetimeMax] and
// fade out over the last part of their life (from `fadeStart`, a fraction of it). With
// `followObject` they move along with the object's position, else they stay where they were thrown.
//
// The particles are a function of the time since the burst, so nothing steps them; their storage
// is kept between bursts and grows only when `count` does.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/reflect/SharedList.h"
#include "platform/render/Sprite.h" // whole, for code that reflects its own `const Sprite*` fields
#include "platform/render/WorldRenderer.h"

namespace platform {

class ParticleBurst : public WorldRenderer {
    ZINTOR_REFLECT(ParticleBurst)
private:
    struct P {
        glm::vec2 velocity;
        float rotation, spin, life, scale;
        const Sprite* sprite;
    };

public:
    SharedList<const Sprite*> sprites; // each particle takes one at random (the clones of a template share them)
    int count = 12; // at most kMaxCount
    // The most particles one burst throws (the game's bursts throw up to 48).
    static constexpr int kMaxCount = 1000;
    float speedMin = 2.f, speedMax = 4.f;
    float direction = 90.f;
    float coneAngle = 90.f;
    glm::vec2 gravity{0.f, -9.81f};
    float spinMin = -360.f, spinMax = 360.f;
    float lifetimeMin = 0.6f, lifetimeMax = 1.f;
    float sizeMin = 1.f, sizeMax = 1.f; // times the sprite's natural size
    float fadeStart = 0.5f;
    Color color = Color::White();
    bool followObject = false;
    bool emitOnEnable = true;
    bool unscaledTime = false;
    bool randomStartRotation = true;

    ParticleBurst();
    // The particles' room, handed from a released burst to the one the scene makes over in its
    // memory (a reused clone), so that the new one allocates nothing for it.
    struct Buffers {
        std::vector<P> particles;
    };
    explicit ParticleBurst(Buffers kept);
    Buffers TakeBuffers() { return Buffers{std::move(particles_)}; }

    // Throws a new burst now (the previous one ends).
    void Emit();
    // Ends the burst.
    void Clear();
    // Particles still alive at this moment.
    int aliveCount() const;
    bool isPlaying() const { return aliveCount() > 0; }

    // A particle as it is now, for tests and tools: world position, rotation (degrees), alpha.
    struct ParticleView {
        glm::vec3 position;
        float rotation;
        float alpha;
        float size;
    };
    bool Particle(int index, ParticleView& out) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }

    Bounds bounds() const override;
    void Draw(DrawContext& ctx) override;

protected:
    void EngineEnable() override;

private:
    double Now() const;
    glm::vec3 Origin() const;

    std::vector<P> particles_;
    double emittedAt_ = 0;
    glm::vec3 origin_{0.f};
    glm::vec2 emitScale_{1.f};
    float z_ = 0.f;
};

} // namespace platform
