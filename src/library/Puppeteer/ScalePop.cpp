#include "library/Puppeteer/ScalePop.h"

#include <cmath>
#include <exception>

#include "library/Puppeteer/NotImplementedError.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace PlenkLibrary::Puppeteer {

void ScalePop::DescribeType(platform::TypeBuilder<ScalePop>& t) { t.Base<Puppet>().Field("Multiplier", &ScalePop::Multiplier); }

void ScalePop::Begin(float multiplierStart) {
    platform::Transform& tr = transform();
    if (playing) tr.SetLocalScale(tr.localScale() - scaleAccumulator); // the running pop, taken back
    scaleAccumulator = glm::vec3(0.f);

    Multiplier = multiplierStart;
    timespan = Timespan;
    const float step = platform::Time::physicsStep();
    const float wholeSteps = std::floor(timespan / step);
    const int steps = wholeSteps >= 2.f ? (wholeSteps < 1.0e9f ? static_cast<int>(wholeSteps) : 1000000000) : 2;
    growthSteps = steps / 2;
    totalSteps = growthSteps * 2;

    const glm::vec3 scale = tr.localScale();
    scaleStep = (scale * multiplierStart - scale) / static_cast<float>(growthSteps);
    // The pop's steps come at now + k·step, k = 1, 2, ...: growing for k up to growthSteps,
    // shrinking up to totalSteps, ending at the step after. The half steps keep the comparisons
    // clear of rounding.
    const float now = platform::Time::physicsTime();
    growthEndTime = now + (static_cast<float>(growthSteps) + 0.5f) * step;
    endTime = now + (static_cast<float>(totalSteps) + 0.5f) * step;

    playing = true;
    SetEnabled(true);
}

void ScalePop::OnStart() {
    // Enabled in the scene, the pop is asked for segments it does not have: the error is reported
    // and the game goes on, the pop left as it was.
    try {
        Puppet::OnStart();
    } catch (const NotImplementedError& error) {
        platform::Log::Error("ScalePop on {}: {}", gameObject().name(), error.what());
    }
}

void ScalePop::OnPhysicsStep() {
    const float now = platform::Time::physicsTime();
    if (now < endTime) {
        platform::Transform& tr = transform();
        if (now <= growthEndTime) {
            tr.SetLocalScale(tr.localScale() + scaleStep);
            scaleAccumulator += scaleStep;
        } else {
            tr.SetLocalScale(tr.localScale() - scaleStep);
            scaleAccumulator -= scaleStep;
        }
        return;
    }
    Stop();
    if (Looping) {
        ScheduleRestart([](Puppet& puppet) {
            auto& pop = static_cast<ScalePop&>(puppet);
            if (!pop.Playing()) pop.Begin(pop.Multiplier);
        });
    }
}

void ScalePop::GetSegments(std::deque<std::shared_ptr<Segment>>& /*plan*/) {
    throw NotImplementedError("ScalePop plans no segments: start it with Begin(multiplierStart)");
}

void ScalePop::RevertChanges() {
    Puppet::RevertChanges();
    platform::Transform& tr = transform();
    tr.SetLocalScale(tr.localScale() - scaleAccumulator);
    scaleAccumulator = glm::vec3(0.f);
}

} // namespace PlenkLibrary::Puppeteer
