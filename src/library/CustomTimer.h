#pragma once
// A period measured against one of the clocks. Expiry is only a comparison: nothing changes when
// the period runs out, and a timer that was never started (or was reset) counts as expired.
namespace PlenkLibrary {

class CustomTimer {
public:
    CustomTimer() = default;
    virtual ~CustomTimer() = default;

    // Starts (or restarts) a period of `seconds` from now; any value is accepted, 0 and negative too.
    void Start(float seconds);
    // Back to idle: not running, period, start and expiry all 0.
    void Reset();

    bool IsRunning() const { return isRunning; }
    float Period() const { return period; }
    float TimeStarted() const { return timeStarted; }
    float TimeOfExpiry() const { return timeOfExpiry; }

    // now - TimeStarted.
    float Elapsed() const;
    // TimeOfExpiry - now; negative once the period is over.
    float Remaining() const;
    // (now - TimeStarted) >= Period, whether or not the timer is running.
    bool IsExpired() const;

protected:
    // The clock this timer measures against, in seconds.
    virtual float CurrentTime() const = 0;

private:
    bool isRunning = false;
    float period = 0.f;
    float timeStarted = 0.f;
    float timeOfExpiry = 0.f;
};

} // namespace PlenkLibrary
