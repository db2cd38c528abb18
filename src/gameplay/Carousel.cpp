/*
 * Wraps registered objects around the screen rectangle. OnCreate reads the screen's half-extents,
 * Add stores each object with its negated radius, and OnUpdate passes every entry to Wrap, which
 * tests the sides first, then top and bottom. The axis decides which exits count and what becomes
 * of the other coordinate. The radius is measured once, in Add, so an object that grows or shrinks
 * later is still judged by its old size.
 */
#include "gameplay/Carousel.h"

#include <cmath>
#include <stdexcept>

#include "gameplay/ScreenExt.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"

void DescribeType(platform::TypeBuilder<CarouselAxis>& t) {
    t.Value("DualRandom", CarouselAxis::DualRandom)
        .Value("Dual", CarouselAxis::Dual)
        .Value("Singular", CarouselAxis::Singular)
        .Value("X", CarouselAxis::X)
        .Value("Y", CarouselAxis::Y);
}

int Carousel::startingCapacity = 10;

void Carousel::DescribeType(platform::TypeBuilder<Carousel>& t) {
    t.Base<platform::Behaviour>()
        .Member("startingCapacity", platform::MemberKind::Field, platform::TypeOf<int>(), true, true)
        .PrivateField("screenBounds", &Carousel::screenBounds)
        .PrivateField("axis", &Carousel::axis)
        .Property("BufferZone", &Carousel::BufferZone, &Carousel::SetBufferZone, false)
        .PrivateField("position", &Carousel::position)
        .PrivateField("difference", &Carousel::difference)
        .Method("RecalculateScreenBounds", &Carousel::RecalculateScreenBounds);
}

// A negative capacity is taken as 0, since cast straight to size_t it would become a huge number
// that reserve rejects with an exception.
Carousel::Carousel() { carousables.reserve(static_cast<std::size_t>(startingCapacity > 0 ? startingCapacity : 0)); }

void Carousel::OnCreate() { RecalculateScreenBounds(); }

void Carousel::RecalculateScreenBounds() {
    const glm::vec3 corner = ScreenExt::GetBounds();
    screenBounds = {corner.x, corner.y};
}

Carousel::Entry Carousel::MakeEntry(ICarousable& carousable) {
    auto* object = dynamic_cast<platform::Object*>(&carousable);
    if (!object) throw std::invalid_argument("a carousel can only keep scene components");
    return Entry{&carousable, platform::Ref<platform::Object>(object), -carousable.GetMaximumRadius()};
}

void Carousel::Add(ICarousable& carousable) { carousables.push_back(MakeEntry(carousable)); }

bool Carousel::Remove(ICarousable& carousable) {
    const Entry wanted = MakeEntry(carousable);
    for (auto it = carousables.begin(); it != carousables.end(); ++it) {
        // The radius is compared exactly: an object added at radius 1 that now measures 1.2 gives
        // -1 against -1.2, so its entry stays and the result is false. Of duplicate entries, one
        // goes per call.
        if (it->carousable == wanted.carousable && it->negativeRadius == wanted.negativeRadius) {
            carousables.erase(it);
            return true;
        }
    }
    return false;
}

void Carousel::OnUpdate() {
    for (std::size_t i = 0; i < carousables.size(); ++i) Wrap(carousables[i]);
}

void Carousel::Wrap(Entry& entry) {
    // A carousable destroyed behind the carousel's back is a missing object, reported here.
    entry.life.get();
    platform::Transform& tr = entry.carousable->transform();
    const float negR = entry.negativeRadius;
    const float b = bufferZone;
    const float sx = screenBounds.x;
    const float sy = screenBounds.y;
    const glm::vec3 p = tr.position();
    position = {p.x, p.y};

    const bool horizontal = axis == CarouselAxis::DualRandom || axis == CarouselAxis::Dual || axis == CarouselAxis::Singular ||
        axis == CarouselAxis::X;
    const bool vertical = axis == CarouselAxis::DualRandom || axis == CarouselAxis::Dual || axis == CarouselAxis::Singular ||
        axis == CarouselAxis::Y;

    if (horizontal) {
        difference = sx - std::fabs(position.x);
        // True once |x| > sx + R + b, when the object is outside by more than the buffer. The test
        // is strict, so with a zero buffer an object put back at exactly sx + R is not sent across
        // again.
        if (difference < negR - b) {
            // Just outside the opposite edge, touching it, however far it overshot.
            const float f = position.x < 0.f ? 1.f : -1.f;
            // Works out to -(sx + R) after a right exit and sx + R after a left one. With sx 5, R
            // 1, b 0 and x 6.5, difference is -1.5 and f is -1, giving 0.5 - 6.5 = -6.
            const float newX = (difference - negR) * f - position.x;
            float newY = position.y;
            if (axis == CarouselAxis::DualRandom) newY = platform::Random::Range(-sy, sy);
            else if (axis == CarouselAxis::Dual) newY = -position.y;
            tr.SetPosition(glm::vec3(newX, newY, 0.f));
            // One wrap per update: past a corner the side exit wins, and the vertical test sees
            // the new position on the next update.
            return;
        }
    }
    if (vertical) {
        difference = sy - std::fabs(position.y);
        if (difference < negR - b) {
            const float f = position.y < 0.f ? 1.f : -1.f;
            const float newY = (difference - negR) * f - position.y;
            float newX = position.x;
            if (axis == CarouselAxis::DualRandom) newX = platform::Random::Range(-sx, sx);
            else if (axis == CarouselAxis::Dual) newX = -position.x;
            tr.SetPosition(glm::vec3(newX, newY, 0.f));
        }
    }
}
