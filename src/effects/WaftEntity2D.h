#pragma once
// A short-lived popup at a point of the world: it pops in with a quick bounce of its scale, may
// jump up and drift down, fades out over its last 0.2 s and then deactivates itself, which leaves
// it to its manager's pool (Waft2D). It has no frame hook of its own: the manager calls Step once
// per frame. Jump, Fall and Bounce requested before the first Step are only noted and applied at
// set-up, when the popup's size (the diagonal of its renderer's world bounds) is measured and its
// lifetime, 1.5 s per world unit of size within 0.2 s and 1 s, starts.
#include <glm/vec3.hpp>
#include <string>

#include "library/Timer.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/render/WorldRenderer.h"

class WaftEntity2D : public platform::Behaviour {
    ZINTOR_REFLECT(WaftEntity2D)
public:
    // The sorting layer popups are put on when they are created ("Default" at the start of each
    // engine run). Popups made before a change keep their layer.
    static std::string& sortingLayerName();

    static constexpr float movementDiminishingFactor = 0.9f;
    static constexpr float jumpPerMeshSize = 0.125f;
    static constexpr float fallPerMeshSize = 0.05f;
    static constexpr float bounceTimeTotal = 0.2f;
    static constexpr float bounceGrowthTime = 1.f / 15.f;
    static constexpr float bounceShrinkTime = 1.f / 15.f;
    static constexpr float bounceGrowthDouble = 0.5f;
    static constexpr float bounceShrink = 0.125f;
    static constexpr float bounceSizeStart = 0.875f;
    static constexpr float bounceSizeGrown = 1.125f;

    // The constant fall, world units per frame, added to the position every frame.
    glm::vec3 movement{0.f};
    // The jump, world units per frame, added every frame and then multiplied by 0.9.
    glm::vec3 movementDiminishing{0.f};

    // Length of the fade at the end of the lifetime.
    float FadeoutTime() const { return fadeoutTime; }
    // The lifetime fixed at set-up, and the size it came from.
    float Time() const { return time; }
    float MeshSize() const { return meshSize; }
    const platform::Color& FadeoutColor() const { return fadeoutColor; }
    float BounceVectorComponent() const { return bounceVectorComponent; }
    const glm::vec3& BounceVector() const { return bounceVector; }
    bool IsSetup() const { return setup; }

    virtual platform::Color GetColor() const = 0;
    virtual void SetColor(platform::Color color) = 0;

    // Moves the popup along `direction` (normalised) by 0.125 × its size in the first frame, 0.9
    // times that in each following one: replaces a jump in progress.
    void Jump(const glm::vec3& direction);
    // Lets the popup drift along `direction` (normalised) by 0.05 × its size every frame.
    void Fall(const glm::vec3& direction);
    // Starts the 0.2 s bounce of the scale: 0.875 up to 1.375 in 1/15 s, then 1.125 down to 0.875.
    void Bounce();
    // Set-up at the first Step after the popup was handed out.
    void Setup();
    // One frame: set-up if due; deactivate when the lifetime is over; else bounce, move and fade.
    void Step();
    // Back to the pooled state (when the popup is disabled).
    void Reset();

    void OnCreate() override;
    void OnDisable() override;

protected:
    void SetVisual(platform::WorldRenderer* renderer) { visual = renderer; }

    PlenkLibrary::Timer timer;
    bool setup = false;

private:
    void BounceUpdate();
    void MoveUpdate();
    void FadeoutUpdate();
    void BounceReset();
    void MoveReset();
    void FadeoutReset();

    glm::vec3 jumpOnCreation{0.f};
    glm::vec3 fallOnCreation{0.f};
    float time = 0.f;
    float fadeoutTime = 0.2f;
    platform::Color fadeoutColor{0.f, 0.f, 0.f, 0.f};
    float bounceVectorComponent = 0.f;
    glm::vec3 bounceVector{0.f};
    float bounceStartTime = 0.f;
    float bounceEndTime = 0.f;
    bool bounceOnCreation = false;
    platform::Ref<platform::WorldRenderer> visual;
    float meshSize = 0.f;
};
