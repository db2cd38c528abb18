/*
 * Plans a glow as two identical Scale segments, each spreading the whole of Value evenly over half
 * of the play's physics steps.
 */
#include "library/Puppeteer/ScaleGlow.h"

#include <cmath>

#include "platform/core/Time.h"

namespace PlenkLibrary::Puppeteer {

void ScaleGlow::DescribeType(platform::TypeBuilder<ScaleGlow>& t) { t.Base<Puppet>(); }

void ScaleGlow::GetSegments(std::deque<std::shared_ptr<Segment>>& plan) {
    const float wholeSteps = std::floor(Timespan / platform::Time::physicsStep());
    const int m = wholeSteps >= 2.f ? static_cast<int>(wholeSteps) : 2;
    // Seven whole steps give 3.5, floored to 3, so the two segments take six steps together.
    const int half = static_cast<int>(std::floor(static_cast<float>(m) * 0.5f));
    const int h = half >= 1 ? half : 1;
    for (std::size_t i = 0; i < kSegmentsPerPlay; ++i)
        plan.push_back(NewSegment(transform(), Segment::SegmentType::Scale, Value, h, &Segment::ConstantMultiplier));
}

} // namespace PlenkLibrary::Puppeteer
