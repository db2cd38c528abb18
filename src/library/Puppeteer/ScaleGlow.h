#pragma once
// A swell of the local scale: two Scale segments of equal length, each adding Value, so the scale
// grows by twice Value over one play (an odd step count loses one step). Stop without KeepChanges
// (which is how every play ends) takes the swell back.
#include "library/Puppeteer/Puppet.h"

namespace PlenkLibrary::Puppeteer {

class ScaleGlow : public Puppet {
    ZINTOR_REFLECT(ScaleGlow)
public:
    ScaleGlow() = default;

    // The segments of one play.
    static constexpr std::size_t kSegmentsPerPlay = 2;

protected:
    // Two Scale segments of H = max(floor(M / 2), 1) steps, M = max(floor(Timespan / L), 2).
    void GetSegments(std::deque<std::shared_ptr<Segment>>& plan) override;
};

} // namespace PlenkLibrary::Puppeteer
