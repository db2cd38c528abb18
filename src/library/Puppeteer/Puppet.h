#pragma once
// A procedural animation that a behaviour component plays on its own scene object. A puppet plans
// one play as an ordered list of segments (GetSegments) and plays one segment step per physics
// step, so its speed follows the physics clock and not the frame rate.
//
// - Begin queues the segments of one play behind whatever is still waiting (a segment in progress
//   and the queue are played first), marks the puppet playing and enables it.
// - Every physics step: step the current segment; a finished one goes to `played` and the next
//   one starts in the same step; with nothing left the play ends (End), one step after the last
//   change.
// - End stops the puppet; a looping puppet begins again LoopDelay seconds (scaled time) later,
//   unless something else has begun it in the meantime.
// - Stop disables the puppet and, unless KeepChanges, takes back what it has changed
//   (RevertChanges); the queue and an interrupted segment are kept for the next Begin.
// - A puppet that is enabled when it starts begins with its scene values (unless code has already
//   begun it before its first update).
#include <deque>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "library/Puppeteer/Segment.h"
#include "platform/core/Behaviour.h"

namespace PlenkLibrary::Puppeteer {

class Puppet : public platform::Behaviour {
    ZINTOR_REFLECT(Puppet)
public:
    // The change that one play applies; set in the scene or by Begin.
    glm::vec3 Value{0.f};
    // The duration of one play, seconds; set in the scene or by Begin.
    float Timespan = 1.f;
    // Begin again LoopDelay seconds after a play ends.
    bool Looping = false;
    float LoopDelay = 0.f;
    // When false, Stop takes back the changes the puppet has made.
    bool KeepChanges = false;

    // Begin(Value, Timespan).
    void Begin();
    // Begin(s × multiplier, timespan) with s the local scale now; the product is kept in Value, so
    // a looping restart reuses it.
    void Begin(float multiplier, float timespan);
    // The general form: Value and Timespan replaced, one play's segments queued.
    void Begin(const glm::vec3& value, float timespan);
    void Stop();
    // Stop, and forget what was still to play (the queue and an interrupted segment): the next
    // Begin starts afresh. The segments dropped serve later plays' segments.
    void Cancel();
    // Makes sure that `count` segments are ready to be built over (made now when missing), with
    // room for a play of as many, so that the plays to come allocate nothing.
    void ReserveSegments(std::size_t count);

    bool Playing() const { return playing; }

    void OnStart() override;
    void OnPhysicsStep() override;

    // The number of physics steps of a timespan: max(floor(timespan / L), 1) with L the physics
    // step length now (the division in floats).
    static int StepCount(float timespan);

    // Segments waiting, finished ones (those taken back may serve a later play's segments), and
    // the one in play (nullptr when none).
    const std::deque<std::shared_ptr<Segment>>& Segments() const { return segments; }
    const std::vector<std::shared_ptr<Segment>>& Played() const { return played; }
    const std::shared_ptr<Segment>& CurrentSegment() const { return currentSegment; }

protected:
    // Appends the segments of one play for the current Value and Timespan to `plan` (the waiting
    // segments), in playing order, each made with NewSegment.
    virtual void GetSegments(std::deque<std::shared_ptr<Segment>>& plan) = 0;
    // A new segment, built in one made ahead, dropped by Cancel, or finished and taken back, and held
    // by nothing else, when there is one (so that playing again allocates nothing), else on the heap.
    std::shared_ptr<Segment> NewSegment(platform::Transform& target, Segment::SegmentType type, const glm::vec3& totalValue,
                                        int totalSteps, Segment::MultiplierFunction multiplier);
    // Stop, then (Looping) begin again after LoopDelay.
    void End();
    // Takes back the net change this puppet has made since it last did so: for every segment that
    // has changed something (finished ones and the one in play), the part of its accumulated value
    // not taken back yet is subtracted from its target's property. An interrupted segment that
    // later resumes is therefore taken back only by what it adds after this call.
    virtual void RevertChanges();
    // Starts the chain WaitForSeconds(LoopDelay) then restart, hosted on this component.
    void ScheduleRestart(void (*restart)(Puppet&));

    std::deque<std::shared_ptr<Segment>> segments;
    std::vector<std::shared_ptr<Segment>> played;
    std::shared_ptr<Segment> currentSegment;
    bool playing = false;

private:
    // Index into `played` of the first segment not yet looked at by RevertChanges.
    std::size_t revertFrom = 0;
    // Segments made ahead or dropped by Cancel, ready to be built over.
    std::vector<std::shared_ptr<Segment>> spare;
};

} // namespace PlenkLibrary::Puppeteer
