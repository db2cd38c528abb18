#include "library/Puppeteer/Puppeteer.h"

#include "library/Puppeteer/PositionTremble.h"
#include "library/Puppeteer/ScaleGlow.h"
#include "library/Puppeteer/ScaleIncrement.h"
#include "library/Puppeteer/ScalePop.h"

namespace PlenkLibrary::Puppeteer {

namespace {
// Finds or adds the puppet, clears its Looping, starts it, then waits while it plays. The object is
// taken by value so that the routine does not depend on the Puppeteer that made it.
template <class P, class Start> platform::Routine Play(platform::Ref<platform::SceneObject> object, Start start) {
    platform::SceneObject& target = *object;
    P* puppet = target.GetComponent<P>();
    if (puppet == nullptr) puppet = &target.AddComponent<P>();
    puppet->Looping = false;
    start(*puppet);
    const platform::Ref<P> playing(puppet);
    // A named wait: g++ 12 destroys a lambda temporary inside a co_await expression twice.
    platform::WaitWhile whilePlaying{[playing] {
        const P* p = playing.tryGet();
        return p != nullptr && p->enabled() && p->gameObject().activeInHierarchy();
    }};
    co_await whilePlaying;
}
} // namespace

Puppeteer::Puppeteer(platform::Behaviour& behaviour) : gameObject(&behaviour.gameObject()) {}

platform::Routine Puppeteer::ScaleIncrement(const glm::vec3& endingScale, float timespan) const {
    return Play<PlenkLibrary::Puppeteer::ScaleIncrement>(
        gameObject, [endingScale, timespan](PlenkLibrary::Puppeteer::ScaleIncrement& p) { p.Begin(endingScale, timespan); });
}

platform::Routine Puppeteer::PositionTremble(const glm::vec3& intensity, float duration, bool keepChanges) const {
    return Play<PlenkLibrary::Puppeteer::PositionTremble>(
        gameObject, [intensity, duration, keepChanges](PlenkLibrary::Puppeteer::PositionTremble& p) {
            p.KeepChanges = keepChanges;
            p.Begin(intensity, duration);
        });
}

platform::Routine Puppeteer::ScaleGlow(float multiplier, float timespan) const {
    return Play<PlenkLibrary::Puppeteer::ScaleGlow>(
        gameObject, [multiplier, timespan](PlenkLibrary::Puppeteer::ScaleGlow& p) { p.Begin(multiplier, timespan); });
}

platform::Routine Puppeteer::ScalePop(float multiplierStart) const {
    return Play<PlenkLibrary::Puppeteer::ScalePop>(
        gameObject, [multiplierStart](PlenkLibrary::Puppeteer::ScalePop& p) { p.Begin(multiplierStart); });
}

} // namespace PlenkLibrary::Puppeteer
