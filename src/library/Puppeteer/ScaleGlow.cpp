#include "library/Puppeteer/ScaleGlow.h"

#include <cmath>

#include "platform/core/Time.h"

namespace PlenkLibrary::Puppeteer {

void ScaleGlow::DescribeType(platform::TypeBuilder<ScaleGlow>& t) { t.Base<Puppet>(); }

std::vector<std::shared_ptr<Segment>> ScaleGlow::GetSegments()
{
    const float wholeSteps = std::floor(Timespan / platform::Time::physicsStep());
    const int m = wholeSteps >= 2.f ? static_cast<int>(wholeSteps) : 2;
    const int half = static_cast<int>(std::floor(static_cast<float>(m) * 0.5f));
    const int h = half >= 1 ? half : 1;
    std::vector<std::shared_ptr<Segment>> list;
    list.reserve(2);
    for (int i = 0; i < 2; ++i)
        list.push_back(std::make_shared<Segment>(transform(), Segment::SegmentType::Scale, Value, h,
                                                 &Segment::ConstantMultiplier));
    return list;
}

} // namespace PlenkLibrary::Puppeteer
