/*
 * Starts the crossing animations of two coins together, choosing each direction from the coins'
 * current heights.
 */
#include "gameplay/CoinParent.h"

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Animator.h"

namespace {
constexpr const char* kMoveUp = "CoinMoveUpStart";
constexpr const char* kMoveDown = "CoinMoveDownStart";

platform::Animator& CoinAnimator(const CoinParent& parent) {
    platform::SceneObject& coin = *parent.coin;
    platform::Animator* animator = coin.GetComponent<platform::Animator>();
    if (animator == nullptr) throw platform::MissingObjectError("the coin '" + coin.Path() + "' carries no Animator");
    return *animator;
}
} // namespace

void CoinParent::DescribeType(platform::TypeBuilder<CoinParent>& t) {
    t.Base<platform::Behaviour>().Field("coin", &CoinParent::coin);
}

void CoinParent::DoubleHit(CoinParent& coinParentA, CoinParent& coinParentB) {
    platform::Animator& a = CoinAnimator(coinParentA);
    // Both animators are looked up before either plays, so a coin without one throws while neither
    // has started moving.
    platform::Animator& b = CoinAnimator(coinParentB);
    // With A at height 2 and B at 1, A plays the down state and B the up state.
    const bool aHigher = coinParentA.coin->transform().position().y > coinParentB.coin->transform().position().y;
    a.Play(aHigher ? kMoveDown : kMoveUp, 0, 0.f);
    b.Play(aHigher ? kMoveUp : kMoveDown, 0, 0.f);
}
