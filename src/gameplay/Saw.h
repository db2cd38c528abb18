#pragma once
// The player's saw. A tap swings it (reverses its direction along the track); cutting a wooden
// block scores a point and hands out a coin; a steel block that passes the outer circle without
// touching the inner circle is a near miss; steel on the inner circle kills the saw.

#include <vector>

#include "gameplay/ICarousable.h"
#include "library/Delegate.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/SmallVector.h"
#include "platform/routine/Routine.h"

namespace platform {
class CircleCollider2D;
class Collider2D;
class ObjectTemplate;
class SceneObject;
class SpriteRenderer;
class Transform;
} // namespace platform
class CoinParent;
class SawMoveAndRotate;

class Saw : public platform::Behaviour, public ICarousable {
    ZINTOR_REFLECT(Saw)
public:
    // Called with the saw that announces; the controller listens (this engine run's lists).
    using SawHandler = PlenkLibrary::Delegate<Saw&>;

    Saw();

    // A wooden block is cut: a point for the player. Raised before the coin is handed out.
    static std::vector<SawHandler>& PointEvents();
    // The saw starts to die: raised first thing in Kill, so input stops and the column halts
    // before the remains appear.
    static std::vector<SawHandler>& DyingEvents();
    // The saw has died: raised once it is destroyed and its remains are out, before the steel
    // impact sounds. The run ends from here.
    static std::vector<SawHandler>& DeathEvents();

    // Cloned where the saw dies: a root with a SawDeath and pieces with a SawPart each.
    const platform::ObjectTemplate* DeathTemplate = nullptr;
    // The child carrying the saw's sprite renderer.
    platform::Ref<platform::SceneObject> SpriteObject;
    // The coin reward cloned under each cut block (its root carries a CoinParent).
    const platform::ObjectTemplate* RewardObject = nullptr;
    // The collider the borders ring ignores: the main circle.
    platform::Ref<platform::Collider2D> MainCollider;

    // The current streak of near misses.
    int ConsecutiveNearMisses() const { return consecutiveNearMisses; }
    // Coins earned since the last swing, in the order earned.
    const platform::SmallVector<platform::Ref<CoinParent>, 8>& ConsecutiveCoins() const { return consecutiveCoins; }
    // Physics time of the last swing; 0 while the saw has not swung since it was enabled.
    float LastSwingTime() const { return lastSwingTime; }
    bool Dead() const { return dead; }
    // Magnitudes of the movement set at each swing (horizontal base speed; vertical, used only as
    // the direction handed to cut blocks).
    float HorizontalSpeedPerSecond() const { return horizontalSpeedPerSecond; }
    void SetHorizontalSpeedPerSecond(float value) { horizontalSpeedPerSecond = value; }
    float VerticalSpeedPerSecond() const { return verticalSpeedPerSecond; }
    void SetVerticalSpeedPerSecond(float value) { verticalSpeedPerSecond = value; }

    // The inner circle (made on creation, 0.8 times the main circle); touching steel with it kills.
    const platform::Ref<platform::CircleCollider2D>& BorderCollider() const { return borderCollider; }

    platform::SceneObject& gameObject() const override { return Behaviour::gameObject(); }
    platform::Transform& transform() const override { return Behaviour::transform(); }
    float GetMaximumRadius() const override;

    // Reverses the direction (the first swing starts the motion). Ignored while the saw climbs
    // towards the middle of the screen: then the tap is only acknowledged, with the interface's
    // soft ignored-tap sound and a brief sideways wobble of the saw's picture.
    virtual void Swing();
    // The wobble of an ignored tap: the picture shakes sideways over kWobbleSeconds of scaled time,
    // at most kWobbleAmplitude world units from its place, and comes back to it.
    static constexpr float kWobbleSeconds = 0.2f;
    static constexpr float kWobbleAmplitude = 0.06f;
    bool Wobbling() const { return wobble.IsRunning(); }
    // Destroys the saw, leaving its death template behind, and announces its death (the
    // controller ends the run). Only the first call counts.
    void Kill();

    void OnCreate() override;
    void OnEnable() override;
    void OnTriggerEnter(platform::Collider2D& other) override;
    void OnTriggerExit(platform::Collider2D& other) override;

protected:
    // Sign of the current direction, flipped at each swing.
    int lastSign = -1;

private:
    // An ignored tap's cue; draws nothing from the shared random sequences.
    void AcknowledgeIgnoredTap();
    platform::Routine Wobble();

    platform::Ref<platform::CircleCollider2D> collider;
    platform::Ref<platform::CircleCollider2D> borderCollider;
    platform::Ref<SawMoveAndRotate> sawAmr;
    platform::Ref<platform::SpriteRenderer> spriteRenderer;
    bool nearMissFlag = false;
    bool didNearMiss = false;
    int consecutiveNearMisses = 0;
    // Two coins between swings are the common case; eight keep their room inside the saw, so that
    // making the saw (again, for each run) allocates nothing. More take room from the heap.
    platform::SmallVector<platform::Ref<CoinParent>, 8> consecutiveCoins;
    float lastSwingTime = 0.f;
    bool dead = false;
    float horizontalSpeedPerSecond = 1.f;
    float verticalSpeedPerSecond = 3.f;
    // The picture's place on the saw, and its wobble while one runs.
    glm::vec3 spriteRest{0.f};
    platform::RoutineHandle wobble;
};
