#pragma once
// A circle collider: an offset and a radius in the object's local units. Under a non-uniform
// scale the radius follows the larger of the x and y scales.
#include "platform/physics/Collider2D.h"

namespace platform {

class CircleCollider2D final : public Collider2D {
    ZINTOR_REFLECT(CircleCollider2D)
public:
    float radius() const { return radius_; }
    // Raises std::invalid_argument unless the radius is finite and greater than zero.
    void SetRadius(float radius);

    bool ComputeGeometry(ColliderGeometry& out) const override;

private:
    float radius_ = 0.5f;
};

} // namespace platform
