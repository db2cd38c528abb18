/*
 * Carries out a planned change of a transform step by step. Each step asks the multiplier for its
 * share of the total, adds the resulting change to a running sum and applies it on top of the
 * property's current value. Changes made to that property by other code between steps are
 * therefore kept.
 */
#include "library/Puppeteer/Segment.h"

#include <utility>

namespace PlenkLibrary::Puppeteer {

void DescribeType(platform::TypeBuilder<Segment::SegmentType>& t) {
    t.Name("Segment.SegmentType")
        .Value("Position", Segment::SegmentType::Position)
        .Value("Rotation", Segment::SegmentType::Rotation)
        .Value("Scale", Segment::SegmentType::Scale);
}

Segment::Segment(platform::Transform& target, SegmentType type, const glm::vec3& totalValue, int totalSteps,
                 MultiplierFunction multiplier)
    : target(&target.gameObject()), totalValue(totalValue), totalSteps(totalSteps), type(type),
      multiplier(std::move(multiplier)) {}

void Segment::Step() {
    // One call per axis, each keeping only its own axis: a random multiplier draws each separately.
    const Vector3d mx = multiplier(currentStep, totalSteps);
    const Vector3d my = multiplier(currentStep, totalSteps);
    const Vector3d mz = multiplier(currentStep, totalSteps);
    value = Vector3d(totalValue.x * mx.x, totalValue.y * my.y, totalValue.z * mz.z);
    // Summed in doubles before the transform rounds to floats, so this is the change requested,
    // not a reading of the transform.
    accumulatedValue = accumulatedValue + value;
    Apply(Target(), type, value);
    // Raised last, so the three multiplier calls of one step see the same number, starting at 0.
    ++currentStep;
}

Vector3d Segment::ConstantMultiplier(int /*step*/, int totalSteps) {
    // Four steps give 0.25 each; totalSteps must not be zero.
    const double share = 1.0 / static_cast<double>(totalSteps);
    return {share, share, share};
}

void Segment::Apply(platform::Transform& target, SegmentType type, const Vector3d& change) {
    switch (type) {
    case SegmentType::Position: target.SetLocalPosition(Vector3d(target.localPosition()) + change); break;
    case SegmentType::Rotation: target.SetLocalEulerAngles(Vector3d(target.localEulerAngles()) + change); break;
    case SegmentType::Scale: target.SetLocalScale(Vector3d(target.localScale()) + change); break;
    default: break;
    }
}

} // namespace PlenkLibrary::Puppeteer
