#include "library/Puppeteer/PositionTremble.h"

#include "platform/core/Random.h"

namespace PlenkLibrary::Puppeteer {

void PositionTremble::DescribeType(platform::TypeBuilder<PositionTremble>& t) { t.Base<Puppet>(); }

Vector3d PositionTremble::ChaoticMovement(int /*step*/, int /*totalSteps*/)
{
    return Vector3d(platform::Random::InsideUnitSphere());
}

std::vector<std::shared_ptr<Segment>> PositionTremble::GetSegments()
{
    std::vector<std::shared_ptr<Segment>> list;
    list.push_back(std::make_shared<Segment>(transform(), Segment::SegmentType::Position, Value, StepCount(Timespan),
                                             &PositionTremble::ChaoticMovement));
    return list;
}

} // namespace PlenkLibrary::Puppeteer
