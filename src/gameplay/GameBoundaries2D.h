#pragma once
// A ring of four boxes around the screen, in the order top, right, bottom, left: its inner edges
// lie boundaryDistance beyond the screen edges, each box is boundaryWidth thick, and neighbouring
// boxes overlap in boundaryWidth x boundaryWidth squares at the corners.
#include <vector>

#include "gameplay/GameRect2D.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider2D.h"

class GameBoundaries2D : public GameRect2D {
    ZINTOR_REFLECT(GameBoundaries2D)
public:
    // The ring's boxes: top, right, bottom, left.
    std::vector<platform::Ref<platform::BoxCollider2D>> Colliders;

    float BoundaryWidth() const { return boundaryWidth; }
    float BoundaryDistance() const { return boundaryDistance; }
    // Each write rebuilds the ring at once. A value that would give a box no size is refused with
    // std::invalid_argument and changes nothing.
    void SetBoundaryWidth(float width);
    void SetBoundaryDistance(float distance);
    // Stores both, then rebuilds the ring once.
    void Setup(float width, float distance);

    void RecalculateBoundaries() override;
    void OnCreate() override;

private:
    struct Box {
        glm::vec2 offset;
        glm::vec2 size;
    };
    // The four boxes for the current screen; throws std::invalid_argument when one would be empty.
    static void Layout(float width, float distance, Box (&out)[4]);
    void Apply(float width, float distance);

    float boundaryWidth = 10.f;
    float boundaryDistance = 10.f;
};
