#pragma once
// An axis-aligned box in world space: a centre and half-sizes (extents). Colliders and renderers
// report their world bounds this way; a flat 2D shape has a z extent of 0.
#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace platform {

struct Bounds {
    glm::vec3 center{0.f};
    glm::vec3 extents{0.f}; // half the size along each axis, never negative

    Bounds() = default;
    Bounds(const glm::vec3& c, const glm::vec3& size) : center(c), extents(glm::abs(size) * 0.5f) {}
    static Bounds FromMinMax(const glm::vec3& lo, const glm::vec3& hi) {
        Bounds b;
        b.SetMinMax(lo, hi);
        return b;
    }

    glm::vec3 size() const { return extents * 2.f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    void SetMinMax(const glm::vec3& lo, const glm::vec3& hi) {
        const glm::vec3 a = glm::min(lo, hi), b = glm::max(lo, hi);
        center = (a + b) * 0.5f;
        extents = (b - a) * 0.5f;
    }

    // Edges count as inside.
    bool Contains(const glm::vec3& p) const {
        const glm::vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        const glm::vec3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && c.x <= b.x && a.y <= d.y && c.y <= b.y && a.z <= d.z && c.z <= b.z;
    }
    // Grows to take in a point or another box.
    void Encapsulate(const glm::vec3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void Encapsulate(const Bounds& o) { SetMinMax(glm::min(min(), o.min()), glm::max(max(), o.max())); }

    friend bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
};

} // namespace platform
