#include "library/Puppeteer/ScaleIncrement.h"

namespace PlenkLibrary::Puppeteer {

void ScaleIncrement::DescribeType(platform::TypeBuilder<ScaleIncrement>& t) { t.Base<Puppet>(); }

std::vector<std::shared_ptr<Segment>> ScaleIncrement::GetSegments()
{
    std::vector<std::shared_ptr<Segment>> list;
    list.push_back(std::make_shared<Segment>(transform(), Segment::SegmentType::Position, Value, StepCount(Timespan),
                                             &Segment::ConstantMultiplier));
    return list;
}

} // namespace PlenkLibrary::Puppeteer
