/*
 * Plans a play as one segment that adds Value to the local position in equal shares over
 * StepCount(Timespan) steps.
 */
#include "library/Puppeteer/ScaleIncrement.h"

namespace PlenkLibrary::Puppeteer {

void ScaleIncrement::DescribeType(platform::TypeBuilder<ScaleIncrement>& t) { t.Base<Puppet>(); }

void ScaleIncrement::GetSegments(std::deque<std::shared_ptr<Segment>>& plan) {
    plan.push_back(
        NewSegment(transform(), Segment::SegmentType::Position, Value, StepCount(Timespan), &Segment::ConstantMultiplier));
}

} // namespace PlenkLibrary::Puppeteer
