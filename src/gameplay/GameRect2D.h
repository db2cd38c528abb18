#pragma once
// A play-field rectangle built from the screen's measure: reports the trigger contacts of its
// colliders to three ordered handler lists, so that other parts attach behaviour without
// subclassing.
#include <vector>

#include "library/Delegate.h"
#include "platform/core/Behaviour.h"

namespace platform {
class Collider2D;
}

class GameRect2D : public platform::Behaviour {
    ZINTOR_REFLECT(GameRect2D)
public:
    // Called with the other party's collider. Users append with push_back and take a handler out
    // with PlenkLibrary::RemoveFirst; the same handler may be present more than once.
    using ContactHandler = PlenkLibrary::Delegate<platform::Collider2D&>;

    // A trigger contact with this object begins / continues (once per physics step) / ends.
    std::vector<ContactHandler> OnEnter;
    std::vector<ContactHandler> OnStay;
    std::vector<ContactHandler> OnExit;

    // Sizes the object's colliders from the current screen bounds.
    virtual void RecalculateBoundaries() = 0;

    void OnTriggerEnter(platform::Collider2D& other) override;
    void OnTriggerStay(platform::Collider2D& other) override;
    void OnTriggerExit(platform::Collider2D& other) override;

protected:
    // Every physics object of the play field is moved only by code.
    void AddKinematicBody();

private:
    // The list and its count are read again before every call: a handler added during the walk is
    // called in the same walk; one that removes itself makes the next entry be skipped this time.
    static void Notify(const std::vector<ContactHandler>& list, platform::Collider2D& other);
};
