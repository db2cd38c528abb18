#pragma once
// Keeps a set of drifting objects on screen forever: every frame, an object that has left the
// screen completely on one side is put back just outside the opposite side, so that it drifts in
// again. The screen is the rectangle [-sx, sx] x [-sy, sy] around the world origin.
#include <glm/vec2.hpp>
#include <utility>
#include <vector>

#include "gameplay/CarouselAxis.h"
#include "gameplay/ICarousable.h"
#include "platform/core/Behaviour.h"

class Carousel : public platform::Behaviour {
    ZINTOR_REFLECT(Carousel)
public:
    // The initial room of every carousel's list.
    static int startingCapacity;

    Carousel();

    // Reads the screen's corner again (nothing follows a change of screen size on its own).
    void RecalculateScreenBounds();

    void OnCreate() override;
    void OnUpdate() override;

protected:
    // Registers an object with its largest extent as measured now.
    void Add(ICarousable& carousable);
    // Removes the first entry for the same object with the same extent measured now; an object
    // whose size changed since it was added is not found.
    bool Remove(ICarousable& carousable);

    float BufferZone() const { return bufferZone; }
    void SetBufferZone(float zone) { bufferZone = zone; }
    // The half-width and half-height of the rectangle objects are kept in.
    glm::vec2 ScreenBounds() const { return screenBounds; }
    void SetScreenBounds(glm::vec2 bounds) { screenBounds = bounds; }

    CarouselAxis axis = CarouselAxis::Singular;

private:
    struct Entry {
        ICarousable* carousable = nullptr;
        platform::Ref<platform::Object> life; // the carousable as a scene thing, for the liveness test
        float negativeRadius = 0.f; // -R, measured when it was added
    };
    static Entry MakeEntry(ICarousable& carousable);
    void Wrap(Entry& entry);

    std::vector<Entry> carousables;
    glm::vec2 screenBounds{0.f, 0.f};
    float bufferZone = 0.f;
    glm::vec2 position{0.f, 0.f};
    float difference = 0.f;
};
