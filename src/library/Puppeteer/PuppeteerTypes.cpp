/*
 * Requests the registry's description of each puppet type and of the plain types they use,
 * discarding the results, since the request itself is what makes a type known.
 */
#include "library/Puppeteer/PuppeteerTypes.h"

#include "library/Puppeteer/PositionTremble.h"
#include "library/Puppeteer/Puppet.h"
#include "library/Puppeteer/ScaleGlow.h"
#include "library/Puppeteer/ScaleIncrement.h"
#include "library/Puppeteer/ScalePop.h"
#include "library/Puppeteer/Segment.h"
#include "library/Puppeteer/Vector3d.h"

namespace PlenkLibrary::Puppeteer {

void RegisterPuppeteerTypes() {
    platform::TypeOf<Vector3d>();
    platform::TypeOf<Segment::SegmentType>();
    // Puppet is the base that the four types below name in their own descriptions.
    platform::TypeOf<Puppet>();
    platform::TypeOf<PositionTremble>();
    platform::TypeOf<ScaleIncrement>();
    platform::TypeOf<ScaleGlow>();
    platform::TypeOf<ScalePop>();
}

} // namespace PlenkLibrary::Puppeteer
