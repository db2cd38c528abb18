#pragma once
// A pop of the local scale, timed on the physics clock: from the scale s at Begin it grows evenly
// to s × Multiplier, then shrinks by the same steps back to s, over Timespan seconds (half
// growing, half shrinking; at least one step each). It plans no segments: asking it for them
// raises NotImplementedError, so the general Begin(value, timespan) forms (and the automatic
// begin of a ScalePop enabled in the scene) stop with that error after replacing Value and
// Timespan. Begin(multiplierStart) is its own start; a pop begun while one is running takes the
// running one back first. Stop without KeepChanges takes back what the pop has added; a looping
// pop begins again with the same Multiplier after LoopDelay.
#include <glm/vec3.hpp>

#include "library/Puppeteer/Puppet.h"

namespace PlenkLibrary::Puppeteer {

class ScalePop : public Puppet {
    ZINTOR_REFLECT(ScalePop)
public:
    ScalePop() = default;

    // The scale factor at the top of the pop; set by Begin(multiplierStart), read by the restart.
    float Multiplier = 1.f;

    using Puppet::Begin;
    // Prepares and starts a pop that peaks at s × multiplierStart, s being the local scale now
    // (without what a pop in progress has added).
    void Begin(float multiplierStart);

    void OnStart() override;
    void OnPhysicsStep() override;

    const glm::vec3& ScaleAccumulator() const { return scaleAccumulator; }
    const glm::vec3& ScaleStep() const { return scaleStep; }
    float EndTime() const { return endTime; }
    float GrowthEndTime() const { return growthEndTime; }
    int TotalSteps() const { return totalSteps; }
    int GrowthSteps() const { return growthSteps; }

protected:
    void GetSegments(std::deque<std::shared_ptr<Segment>>& plan) override;
    // The base's, then the pop's own net change taken back.
    void RevertChanges() override;

private:
    glm::vec3 scaleAccumulator{0.f};
    glm::vec3 scaleStep{0.f};
    float endTime = 0.f;
    float growthEndTime = 0.f;
    float timespan = 0.f;
    int totalSteps = 0;
    int growthSteps = 0;
};

} // namespace PlenkLibrary::Puppeteer
