/*
 * Evaluates a particle burst in closed form instead of stepping it. Emit draws the random start
 * values once and stamps the time; Particle then derives position, rotation and alpha from the
 * time elapsed. Draw, bounds and aliveCount walk the stored particles and pass over expired ones,
 * which stay in the vector until the next Emit or Clear. Gravity, fadeStart and color are read
 * live, so changing them alters a burst already in flight.
 */
#include "platform/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Sprite.h"

namespace platform {
namespace {
constexpr float kRad = 0.017453292519943295f;
}

void ParticleBurst::DescribeType(TypeBuilder<ParticleBurst>& t) {
    t.Base<WorldRenderer>().Module(TypeModule::Platform);
    t.Field("sprites", &ParticleBurst::sprites)
        .Field("count", &ParticleBurst::count)
        .Max(kMaxCount)
        .Field("speedMin", &ParticleBurst::speedMin)
        .Field("speedMax", &ParticleBurst::speedMax)
        .Field("direction", &ParticleBurst::direction)
        .Field("coneAngle", &ParticleBurst::coneAngle)
        .Field("gravity", &ParticleBurst::gravity)
        .Field("spinMin", &ParticleBurst::spinMin)
        .Field("spinMax", &ParticleBurst::spinMax)
        .Field("lifetimeMin", &ParticleBurst::lifetimeMin)
        .Field("lifetimeMax", &ParticleBurst::lifetimeMax)
        .Field("sizeMin", &ParticleBurst::sizeMin)
        .Field("sizeMax", &ParticleBurst::sizeMax)
        .Field("fadeStart", &ParticleBurst::fadeStart)
        .Field("color", &ParticleBurst::color)
        .Field("followObject", &ParticleBurst::followObject)
        .Field("emitOnEnable", &ParticleBurst::emitOnEnable)
        .Field("unscaledTime", &ParticleBurst::unscaledTime)
        .Field("randomStartRotation", &ParticleBurst::randomStartRotation);
    t.Method("Emit", &ParticleBurst::Emit);
    t.Method("Clear", &ParticleBurst::Clear);
}

ParticleBurst::ParticleBurst() : ParticleBurst(Buffers{}) {}

ParticleBurst::ParticleBurst(Buffers kept) : particles_(std::move(kept.particles)) {
    SetSortingLayerName("Effects");
    // Clearing drops the previous owner's particles but keeps the vector's capacity, which is the
    // point of handing the buffer over.
    particles_.clear();
    if (particles_.capacity() < 32) particles_.reserve(32);
}

// emittedAt_ is a reading of this same clock, so switching unscaledTime during a burst makes the
// particles' ages jump.
double ParticleBurst::Now() const { return unscaledTime ? Time::unscaledTimeD() : Time::timeD(); }

glm::vec3 ParticleBurst::Origin() const { return followObject ? transform().position() : origin_; }

void ParticleBurst::EngineEnable() {
    WorldRenderer::EngineEnable();
    if (emitOnEnable) Emit();
}

void ParticleBurst::Emit() {
    const int n = std::max(0, count);
    particles_.resize(static_cast<std::size_t>(n));
    emittedAt_ = Now();
    origin_ = transform().position();
    z_ = origin_.z;
    const glm::vec3 ls = transform().lossyScale();
    // Mirrored objects have a negative scale; the absolute value keeps sizes positive. This scales
    // the sprites only, not speeds or distances.
    emitScale_ = {std::abs(ls.x), std::abs(ls.y)};
    // The cone turns with the object: its axis is the local direction seen in the world.
    const glm::vec3 right = transform().rotation() * glm::vec3(1.f, 0.f, 0.f);
    // Example: an object turned 90 degrees about z has right = (0, 1), so objectAngle is 90, and a
    // direction of 90 then throws around 180, to the left.
    const float objectAngle = std::atan2(right.y, right.x) / kRad;
    const float half = std::clamp(coneAngle, 0.f, 360.f) * 0.5f;
    const std::size_t sc = sprites.size();
    for (P& p : particles_) {
        const float a = (objectAngle + direction + Random::Range(-half, half)) * kRad;
        const float speed = Random::Range(speedMin, speedMax);
        p.velocity = {std::cos(a) * speed, std::sin(a) * speed};
        p.rotation = randomStartRotation ? Random::Range(0.f, 360.f) : objectAngle;
        p.spin = Random::Range(spinMin, spinMax);
        // A negative draw becomes 0, and such a particle is never alive, because the test is t <
        // life.
        p.life = std::max(0.f, Random::Range(lifetimeMin, lifetimeMax));
        p.scale = Random::Range(sizeMin, sizeMax);
        // Without sprites the pointer is null: the particle still counts as alive, but Draw skips
        // it.
        p.sprite = sc ? sprites[sc > 1 ? static_cast<std::size_t>(Random::Range(0, static_cast<int>(sc))) : 0] : nullptr;
    }
}

void ParticleBurst::Clear() { particles_.clear(); }

int ParticleBurst::aliveCount() const {
    const float t = static_cast<float>(Now() - emittedAt_);
    int n = 0;
    for (const P& p : particles_) n += t < p.life ? 1 : 0;
    return n;
}

// Writes to out only when it returns true; a bad index or an expired particle leaves it untouched.
bool ParticleBurst::Particle(int index, ParticleView& out) const {
    if (index < 0 || index >= static_cast<int>(particles_.size())) return false;
    const P& p = particles_[static_cast<std::size_t>(index)];
    // Subtracted as doubles and only then narrowed, so a long session does not coarsen the age.
    const float t = static_cast<float>(Now() - emittedAt_);
    if (t >= p.life) return false;
    const glm::vec3 o = Origin();
    const glm::vec2 d = p.velocity * t + 0.5f * gravity * t * t;
    // Depth stays as it was at emission, even when followObject moves x and y.
    out.position = {o.x + d.x, o.y + d.y, z_};
    out.rotation = p.rotation + p.spin * t;
    const float fadeFrom = std::clamp(fadeStart, 0.f, 1.f) * p.life;
    // Example: life 0.8 and fadeStart 0.5 give fadeFrom 0.4, so at t = 0.6 alpha is 1 - 0.2 / 0.4
    // = 0.5. The tiny floor keeps the divisor above zero.
    out.alpha = t <= fadeFrom ? 1.f : std::max(0.f, 1.f - (t - fadeFrom) / std::max(1e-6f, p.life - fadeFrom));
    out.size = p.scale;
    return true;
}

Bounds ParticleBurst::bounds() const {
    Bounds b(Origin(), glm::vec3(0.f));
    bool any = false;
    ParticleView v;
    for (int i = 0; i < particleCount(); ++i) {
        if (!Particle(i, v)) continue;
        const P& p = particles_[static_cast<std::size_t>(i)];
        const glm::vec2 s = (p.sprite ? p.sprite->size() : glm::vec2(0.f)) * p.scale * emitScale_;
        // Half the sprite's diagonal, so rotation need not be considered: a 3 by 4 sprite gives r
        // = 2.5.
        const float r = 0.5f * std::sqrt(s.x * s.x + s.y * s.y);
        const Bounds pb(v.position, glm::vec3(2.f * r, 2.f * r, 0.f));
        // The first live particle replaces the starting value, so the origin does not stretch the
        // box; with none alive, the empty box at the origin is returned.
        if (!any) b = pb;
        else b.Encapsulate(pb);
        any = true;
    }
    return b;
}

void ParticleBurst::Draw(DrawContext& ctx) {
    ParticleView v;
    for (int i = 0; i < particleCount(); ++i) {
        const P& p = particles_[static_cast<std::size_t>(i)];
        if (!p.sprite || !Particle(i, v)) continue;
        const glm::vec2 s = p.sprite->size() * p.scale * emitScale_;
        // Puts the pivot at the local origin, so the rotation below turns the sprite around it.
        const glm::vec2 min = -p.sprite->pivot() * s;
        glm::mat4 m = glm::translate(glm::mat4(1.f), v.position);
        m = glm::rotate(m, v.rotation * kRad, glm::vec3(0.f, 0.f, 1.f));
        ctx.DrawSprite(*p.sprite, m, min, min + s, false, glm::vec4(0.f), color.WithAlpha(color.a * v.alpha));
    }
}

} // namespace platform
