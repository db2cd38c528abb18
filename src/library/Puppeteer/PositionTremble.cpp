/*
 * Plans each play as one segment that draws a fresh random offset per step, so no two plays need
 * follow the same path.
 */
#include "library/Puppeteer/PositionTremble.h"

#include "platform/core/Random.h"

namespace PlenkLibrary::Puppeteer {

void PositionTremble::DescribeType(platform::TypeBuilder<PositionTremble>& t) { t.Base<Puppet>(); }

Vector3d PositionTremble::ChaoticMovement(int /*step*/, int /*totalSteps*/) {
    return Vector3d(platform::Random::InsideUnitSphere());
}

void PositionTremble::GetSegments(std::deque<std::shared_ptr<Segment>>& plan) {
    // A Timespan of 0.5 with a physics step of 0.125 gives 4 moves; zero still gives one.
    plan.push_back(
        NewSegment(transform(), Segment::SegmentType::Position, Value, StepCount(Timespan), &PositionTremble::ChaoticMovement));
}

} // namespace PlenkLibrary::Puppeteer
