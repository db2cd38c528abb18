/*
 * Builds and resizes four box colliders around the screen. OnCreate adds the boxes, collects them
 * in Colliders and then sizes them; later changes go from the setters and Setup through Apply.
 * Layout computes and checks the geometry, and RecalculateBoundaries copies it onto the boxes,
 * which therefore must exist first.
 */
#include "gameplay/GameBoundaries2D.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "gameplay/ScreenExt.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider2D.h"

void GameBoundaries2D::DescribeType(platform::TypeBuilder<GameBoundaries2D>& t) {
    t.Base<GameRect2D>()
        .PrivateField("boundaryWidth", &GameBoundaries2D::boundaryWidth, true)
        .PrivateField("boundaryDistance", &GameBoundaries2D::boundaryDistance, true)
        .Field("Colliders", &GameBoundaries2D::Colliders, false)
        .Property("BoundaryWidth", &GameBoundaries2D::BoundaryWidth, &GameBoundaries2D::SetBoundaryWidth)
        .Property("BoundaryDistance", &GameBoundaries2D::BoundaryDistance, &GameBoundaries2D::SetBoundaryDistance)
        .Method("Setup", &GameBoundaries2D::Setup);
}

void GameBoundaries2D::OnCreate() {
    for (int i = 0; i < 4; ++i) gameObject().AddComponent<platform::BoxCollider2D>();
    Colliders.clear();
    for (platform::BoxCollider2D* c : gameObject().GetComponents<platform::BoxCollider2D>()) Colliders.emplace_back(c);
    AddKinematicBody();
    RecalculateBoundaries();
}

void GameBoundaries2D::SetBoundaryWidth(float width) { Apply(width, boundaryDistance); }
void GameBoundaries2D::SetBoundaryDistance(float distance) { Apply(boundaryWidth, distance); }
void GameBoundaries2D::Setup(float width, float distance) { Apply(width, distance); }

// Layout runs twice on a good change: here its result is dropped and serves only as the check,
// then RecalculateBoundaries computes it again from the stored values.
void GameBoundaries2D::Apply(float width, float distance) {
    Box boxes[4];
    Layout(width, distance, boxes); // refuses before anything is stored
    boundaryWidth = width;
    boundaryDistance = distance;
    RecalculateBoundaries();
}

void GameBoundaries2D::Layout(float w, float d, Box (&out)[4]) {
    const glm::vec3 b = ScreenExt::GetBounds();
    const float bx = b.x, by = b.y;
    // With the screen corner at (5, 3), w 10 and d 10, the top box is centred at y 3 + 10 + 5 = 18
    // and is 2 * (5 + 10 + 10) = 50 wide; its lower edge lies at 13, which is d past the screen
    // edge.
    out[0] = {{0.f, by + d + w / 2.f}, {2.f * (bx + d + w), w}};
    out[1] = {{bx + d + w / 2.f, 0.f}, {w, 2.f * (by + d + w)}};
    out[2] = {{0.f, -(by + d + w / 2.f)}, {2.f * (bx + d + w), w}};
    out[3] = {{-(bx + d + w / 2.f), 0.f}, {w, 2.f * (by + d + w)}};
    for (const Box& box : out) {
        // NaN and infinity are turned away along with zero or negative sizes; a negative distance
        // passes as long as the sizes stay positive.
        const bool sound = std::isfinite(box.offset.x) && std::isfinite(box.offset.y) && std::isfinite(box.size.x) &&
            std::isfinite(box.size.y) && box.size.x > 0.f && box.size.y > 0.f;
        if (!sound) {
            throw std::invalid_argument("a boundary ring of width " + std::to_string(w) + " at distance " + std::to_string(d) +
                                        " would leave a box without size");
        }
    }
}

void GameBoundaries2D::RecalculateBoundaries() {
    Box boxes[4];
    Layout(boundaryWidth, boundaryDistance, boxes);
    if (Colliders.size() < 4) throw std::logic_error("the boundary ring has fewer than four box colliders");
    // Boxes and colliders are paired by index, so reordering Colliders changes which side each one
    // guards.
    for (int i = 0; i < 4; ++i) {
        platform::BoxCollider2D& c = *Colliders[static_cast<std::size_t>(i)];
        c.SetOffset(boxes[i].offset);
        c.SetSize(boxes[i].size);
    }
}
