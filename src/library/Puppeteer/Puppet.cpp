#include "library/Puppeteer/Puppet.h"

#include <cmath>

#include "library/Extensions/BehaviourExt.h"
#include "library/Extensions/RoutineExt.h"
#include "platform/core/Time.h"

namespace PlenkLibrary::Puppeteer {

void Puppet::DescribeType(platform::TypeBuilder<Puppet>& t) {
    t.Base<platform::Behaviour>()
        .Field("Value", &Puppet::Value)
        .Field("Timespan", &Puppet::Timespan)
        .Field("Looping", &Puppet::Looping)
        .Field("LoopDelay", &Puppet::LoopDelay)
        .Field("KeepChanges", &Puppet::KeepChanges)
        .Property("Playing", &Puppet::Playing)
        .Method("Begin", static_cast<void (Puppet::*)()>(&Puppet::Begin))
        .Method("Stop", &Puppet::Stop);
}

int Puppet::StepCount(float timespan) {
    const float steps = std::floor(timespan / platform::Time::physicsStep());
    if (steps >= 2147483520.f) return 2147483520; // the largest float below 2^31
    return steps >= 1.f ? static_cast<int>(steps) : 1;
}

void Puppet::Begin() { Begin(Value, Timespan); }

void Puppet::Begin(float multiplier, float timespan) { Begin(transform().localScale() * multiplier, timespan); }

void Puppet::Begin(const glm::vec3& value, float timespan) {
    Value = value;
    Timespan = timespan;
    // Behind whatever is still waiting: an interrupted segment and the queue play first.
    GetSegments(segments);
    playing = true;
    SetEnabled(true);
}

void Puppet::ReserveSegments(std::size_t count) {
    spare.reserve(count);
    while (spare.size() < count)
        spare.push_back(
            std::make_shared<Segment>(transform(), Segment::SegmentType::Scale, glm::vec3(0.f), 1, &Segment::ConstantMultiplier));
}

void Puppet::Cancel() {
    Stop();
    auto drop = [this](std::shared_ptr<Segment>& segment) {
        if (segment && segment.use_count() == 1 && spare.size() < spare.capacity()) spare.push_back(std::move(segment));
        segment.reset();
    };
    drop(currentSegment);
    for (std::shared_ptr<Segment>& segment : segments) drop(segment);
    segments.clear();
}

std::shared_ptr<Segment> Puppet::NewSegment(platform::Transform& target, Segment::SegmentType type, const glm::vec3& totalValue,
                                            int totalSteps, Segment::MultiplierFunction multiplier) {
    // (Nothing but this puppet holds its spares.)
    if (!spare.empty()) {
        std::shared_ptr<Segment> segment = std::move(spare.back());
        spare.pop_back();
        *segment = Segment(target, type, totalValue, totalSteps, std::move(multiplier));
        return segment;
    }
    // A finished segment taken back leaves the list of played ones.
    for (std::size_t i = 0; i < revertFrom && i < played.size(); ++i) {
        if (played[i].use_count() != 1) continue;
        std::shared_ptr<Segment> segment = std::move(played[i]);
        played.erase(played.begin() + static_cast<std::ptrdiff_t>(i));
        --revertFrom;
        *segment = Segment(target, type, totalValue, totalSteps, std::move(multiplier));
        return segment;
    }
    return std::make_shared<Segment>(target, type, totalValue, totalSteps, std::move(multiplier));
}

void Puppet::Stop() {
    SetEnabled(false);
    if (!KeepChanges) RevertChanges();
    playing = false;
}

void Puppet::OnStart() {
    // A puppet that code has already begun before its first update is not begun a second time.
    if (enabled() && !playing) Begin(Value, Timespan);
}

void Puppet::OnPhysicsStep() {
    if (currentSegment && currentSegment->CurrentStep() < currentSegment->TotalSteps()) {
        currentSegment->Step();
        return;
    }
    // A finished segment is played once: it leaves the hand it was in.
    if (currentSegment) played.push_back(std::move(currentSegment));
    if (segments.empty()) {
        End();
        return;
    }
    currentSegment = std::move(segments.front());
    segments.pop_front();
    currentSegment->Step();
}

void Puppet::End() {
    Stop();
    if (Looping) {
        ScheduleRestart([](Puppet& puppet) {
            if (!puppet.Playing()) puppet.Begin(puppet.Value, puppet.Timespan);
        });
    }
}

void Puppet::ScheduleRestart(void (*restart)(Puppet&)) {
    // The one reference to the puppet is made in the action itself and moves with it.
    Extensions::BehaviourExt::ChainRoutines(*this, Extensions::RoutineExt::WaitForSeconds(LoopDelay),
                                            Extensions::RoutineExt::Do([self = platform::Ref<Puppet>(this), restart] {
                                                if (Puppet* puppet = self.tryGet()) restart(*puppet);
                                            }));
}

namespace {
// Takes back what the segment has applied since it was last taken back.
void TakeBack(Segment& segment, Vector3d& reverted) {
    const Vector3d& applied = segment.AccumulatedValue();
    const Vector3d change(reverted.x - applied.x, reverted.y - applied.y, reverted.z - applied.z);
    if (change != Vector3d::zero()) Segment::Apply(segment.Target(), segment.Type(), change);
    reverted = applied;
}
} // namespace

void Puppet::RevertChanges() {
    for (std::size_t i = revertFrom; i < played.size(); ++i) TakeBack(*played[i], played[i]->revertedValue);
    revertFrom = played.size();
    if (currentSegment) TakeBack(*currentSegment, currentSegment->revertedValue);
}

} // namespace PlenkLibrary::Puppeteer
