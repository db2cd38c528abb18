#pragma once
// The coin the saw hands out for a cut: the root of the reward template, holding the visible coin.
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace platform {
class SceneObject;
}

class CoinParent : public platform::Behaviour {
    ZINTOR_REFLECT(CoinParent)
public:
    // The visible coin; carries an Animator with the states "CoinMoveUpStart" and
    // "CoinMoveDownStart".
    platform::Ref<platform::SceneObject> coin;

    // Two coins earned between two swings pass each other: the lower one moves up, the higher one
    // down (at the same height, A moves up).
    static void DoubleHit(CoinParent& coinParentA, CoinParent& coinParentB);
};
