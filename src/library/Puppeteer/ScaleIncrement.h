#pragma once
// A steady increment spread evenly over a play. (It moves the local position, despite its name:
// its one segment is a Position segment.)
#include "library/Puppeteer/Puppet.h"

namespace PlenkLibrary::Puppeteer {

class ScaleIncrement : public Puppet {
    ZINTOR_REFLECT(ScaleIncrement)
public:
    ScaleIncrement() = default;

protected:
    // One Position segment over the play's steps, multiplier ConstantMultiplier.
    void GetSegments(std::deque<std::shared_ptr<Segment>>& plan) override;
};

} // namespace PlenkLibrary::Puppeteer
