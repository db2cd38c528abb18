#pragma once
// One planned change of one property (local position, local Euler angles or local scale) of one
// object, spread over a fixed number of steps by a multiplier function. A segment belongs to the
// puppet that built it; the puppet decides when it is finished (Step itself never stops).
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>

#include "library/Puppeteer/Vector3d.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace PlenkLibrary::Puppeteer {

class Puppet;

class Segment {
public:
    enum class SegmentType : std::int32_t { Position = 0, Rotation = 1, Scale = 2 };

    // The share of TotalValue, per axis, that one step applies.
    using MultiplierFunction = std::function<Vector3d(int step, int totalSteps)>;

    // TotalValue is totalValue widened to doubles. A target object that has been destroyed is a
    // caller error (platform::MissingObjectError at the next Step).
    Segment(platform::Transform& target, SegmentType type, const glm::vec3& totalValue, int totalSteps,
            MultiplierFunction multiplier);

    // The change applied by the most recent step.
    Vector3d value;

    platform::Transform& Target() const { return target->transform(); }
    // The exact sum of every change this segment has applied.
    const Vector3d& AccumulatedValue() const { return accumulatedValue; }
    const Vector3d& TotalValue() const { return totalValue; }
    int CurrentStep() const { return currentStep; }
    int TotalSteps() const { return totalSteps; }
    SegmentType Type() const { return type; }
    const MultiplierFunction& Multiplier() const { return multiplier; }

    // One step: one multiplier call per axis (x, y, z, each keeping only its own axis), the change
    // added to AccumulatedValue and to the target's property (in doubles, rounded back to floats).
    void Step();

    // The even spread: 1 / totalSteps on every axis, whatever the step.
    static Vector3d ConstantMultiplier(int step, int totalSteps);

    // Adds `change` to the property of `type` on `target` (in doubles, rounded back to floats). Any
    // other type value changes nothing.
    static void Apply(platform::Transform& target, SegmentType type, const Vector3d& change);

private:
    friend class Puppet;

    platform::Ref<platform::SceneObject> target;
    Vector3d accumulatedValue;
    Vector3d totalValue;
    std::int32_t currentStep = 0;
    std::int32_t totalSteps = 0;
    SegmentType type;
    MultiplierFunction multiplier;
    // How much of accumulatedValue the owning puppet has already taken back (RevertChanges).
    Vector3d revertedValue;
};

void DescribeType(platform::TypeBuilder<Segment::SegmentType>& t);

} // namespace PlenkLibrary::Puppeteer
