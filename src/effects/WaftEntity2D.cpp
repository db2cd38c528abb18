/*
 * Animates one pooled popup: it bounces in scale, moves, fades out and then switches itself off.
 * Waft2D calls Step once per frame, and the first Step runs Setup, which measures the renderer and
 * starts the lifetime timer. Jump, Fall and Bounce may be called before that; they are stored and
 * replayed by Setup, since movement depends on the measured size. Deactivation leads through
 * OnDisable to Reset, which readies the popup for its next use.
 */
#include "effects/WaftEntity2D.h"

#include <glm/geometric.hpp>

#include "library/Extensions/MathExt.h"
#include "platform/core/EngineContext.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace {
struct SortingLayer {
    std::string name = "Default";
};
} // namespace

// One name shared by the popups of an engine context. OnCreate reads it once, so a change does not
// reach popups that already exist.
std::string& WaftEntity2D::sortingLayerName() { return platform::EngineContext::Current().Get<SortingLayer>().name; }

namespace {
// The direction at length 1; a zero (or vanishing) direction gives no movement rather than NaN.
glm::vec3 Normalized(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec3(0.f);
}
} // namespace

void WaftEntity2D::DescribeType(platform::TypeBuilder<WaftEntity2D>& t) {
    t.Base<platform::Behaviour>()
        .Field("movement", &WaftEntity2D::movement, false)
        .Field("movementDiminishing", &WaftEntity2D::movementDiminishing, false)
        .Method("Bounce", &WaftEntity2D::Bounce);
}

void WaftEntity2D::OnCreate() {
    visual = GetComponent<platform::WorldRenderer>();
    if (platform::WorldRenderer* renderer = visual.tryGet()) renderer->SetSortingLayerName(sortingLayerName());
}

void WaftEntity2D::OnDisable() { Reset(); }

void WaftEntity2D::Jump(const glm::vec3& direction) {
    if (!setup) {
        jumpOnCreation = direction;
        return;
    }
    // Only the direction of the argument counts, not its length; the popup's own size sets the
    // speed, so larger popups jump further.
    movementDiminishing = Normalized(direction) * meshSize * jumpPerMeshSize;
}

void WaftEntity2D::Fall(const glm::vec3& direction) {
    if (!setup) {
        fallOnCreation = direction;
        return;
    }
    movement = Normalized(direction) * meshSize * fallPerMeshSize;
}

void WaftEntity2D::Bounce() {
    if (!setup) {
        bounceOnCreation = true;
        return;
    }
    const float elapsed = timer.Elapsed();
    bounceStartTime = elapsed;
    bounceEndTime = elapsed + bounceTimeTotal;
}

void WaftEntity2D::Setup() {
    // Set before the replay below, otherwise Bounce, Jump and Fall would only store their requests
    // again.
    setup = true;
    // The renderer (platform::MissingObjectError when the popup has none).
    meshSize = glm::length(visual->bounds().size());
    // Larger popups live longer, within limits: a size of 0.4 gives 0.6, a size of 0.1 is raised
    // to 0.2 and a size of 2 is cut to 1.
    time = PlenkLibrary::Extensions::MathExt::Limit(1.5f * meshSize, 0.2f, 1.f);
    timer.Start(time);
    if (bounceOnCreation) Bounce();
    if (jumpOnCreation != glm::vec3(0.f)) Jump(jumpOnCreation);
    if (fallOnCreation != glm::vec3(0.f)) Fall(fallOnCreation);
}

void WaftEntity2D::Step() {
    if (!setup) Setup();
    if (timer.IsExpired()) {
        gameObject().SetActive(false); // runs Reset; the pool takes the popup back at its next scan
        return;
    }
    BounceUpdate();
    MoveUpdate();
    FadeoutUpdate();
}

void WaftEntity2D::BounceUpdate() {
    const float elapsed = timer.Elapsed();
    const float d = elapsed - bounceStartTime;
    if (elapsed > bounceEndTime) return;
    float f;
    if (d <= bounceGrowthTime) {
        f = bounceSizeStart + bounceGrowthDouble * (d / bounceGrowthTime);
    } else if (d <= bounceTimeTotal) {
        // The negative divisor makes the scale shrink: it starts at bounceSizeGrown when growth
        // ends and has lost bounceShrink once bounceShrinkTime has passed.
        f = bounceSizeGrown + bounceShrink * ((d - bounceGrowthTime) / -bounceShrinkTime);
    } else {
        return;
    }
    bounceVectorComponent = f;
    bounceVector = glm::vec3(f, f, f);
    transform().SetLocalScale(bounceVector);
}

void WaftEntity2D::MoveUpdate() {
    platform::Transform& tr = transform();
    tr.SetPosition(tr.position() + movement);
    tr.SetPosition(tr.position() + movementDiminishing);
    // The jump's push changes by this factor after each step, while the fall's movement stays
    // constant. Both are distances per step, not scaled by frame time.
    movementDiminishing *= movementDiminishingFactor;
}

void WaftEntity2D::FadeoutUpdate() {
    const float remaining = timer.Remaining();
    // The colour is left alone until the last fadeoutTime of the popup's life; with half of that
    // remaining, alpha is 0.5.
    if (remaining > fadeoutTime) return;
    platform::Color color = GetColor();
    color.a = remaining / fadeoutTime;
    fadeoutColor = color;
    SetColor(color);
}

void WaftEntity2D::Reset() {
    BounceReset();
    MoveReset();
    jumpOnCreation = glm::vec3(0.f);
    fallOnCreation = glm::vec3(0.f);
    timer.Reset();
    FadeoutReset();
    // Makes the next Step run Setup again, so a reused popup is measured anew with whatever it
    // shows then.
    setup = false;
}

void WaftEntity2D::BounceReset() {
    bounceVector = glm::vec3(0.f);
    bounceOnCreation = false;
    bounceStartTime = 0.f;
    bounceEndTime = 0.f;
}

void WaftEntity2D::MoveReset() {
    movement = glm::vec3(0.f);
    movementDiminishing = glm::vec3(0.f);
}

void WaftEntity2D::FadeoutReset() {
    // The renderer goes with the popup when the popup is destroyed: nothing to write back then.
    if (!visual.alive()) return;
    platform::Color color = GetColor();
    color.a = 1.f;
    fadeoutColor = color;
    SetColor(color);
}
