#pragma once
// A rectangle collider: an offset and a size in the object's local units.
#include "platform/physics/Collider2D.h"

namespace platform {

class BoxCollider2D final : public Collider2D {
    ZINTOR_REFLECT(BoxCollider2D)
public:
    glm::vec2 size() const { return size_; }
    // Raises std::invalid_argument unless both components are finite and greater than zero.
    void SetSize(glm::vec2 size);

    bool ComputeGeometry(ColliderGeometry& out) const override;

private:
    glm::vec2 size_{1.f, 1.f};
};

} // namespace platform
