#include "gameplay/Saw.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>

#include "audio/AudioManager.h"
#include "effects/WaftText2D.h"
#include "gameplay/CoinParent.h"
#include "gameplay/SawMoveAndRotate.h"
#include "gameplay/StickBlock.h"
#include "library/Extensions/Vector2Ext.h"
#include "library/Extensions/Vector3Ext.h"
#include "platform/core/Color.h"
#include "platform/core/EngineContext.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Vibration.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"
#include "player/PlayerItems.h"

namespace {
// The inner circle, relative to the main one.
constexpr float kInnerCircleScale = 0.8f;
// The coin sits a little below the cut block's centre.
constexpr glm::vec3 kCoinOffset{0.f, -0.5f, 0.f};
// Faces that jump out of the saw at a near miss, each as likely.
constexpr std::array<const char*, 4> kNearMissFaces{":O", "X:", "D:", ":D"};
constexpr float kNearMissFontSize = 5.f;
constexpr float kDeathFontSize = 8.f;
constexpr const char* kDeathFace = "X";
// The catalogue entry that the near-miss record unlocks, and the popups that celebrate reaching it.
constexpr std::size_t kNearMissSkinIndex = 5;

// What a cut, a near miss and a death feel like where the device can vibrate (milliseconds,
// buzzing and resting in turn): a tick, a double tap, a long rumble.
constexpr std::array<int, 1> kCutBuzz{18};
constexpr std::array<int, 3> kNearMissBuzz{12, 50, 12};
constexpr std::array<int, 5> kDeathBuzz{90, 50, 60, 50, 180};

void Buzz(std::span<const int> pattern) {
    if (!PlenkLibrary::PlayerController()[0].VibrationOn()) return;
    platform::Vibration::Play(pattern);
}
constexpr int kCelebrationPopups = 10;
// Back and forth this many times over the wobble, dying away.
constexpr float kWobbleCycles = 3.f;

struct SawAnnouncements {
    std::vector<Saw::SawHandler> points;
    std::vector<Saw::SawHandler> dying;
    std::vector<Saw::SawHandler> death;
};

SawAnnouncements& Announcements() { return platform::EngineContext::Current().Get<SawAnnouncements>(); }

// Calls each handler in list order, from a copy (a bound handler copies without allocating), so a
// handler that adds to the list does not pull the one running away.
void Announce(const std::vector<Saw::SawHandler>& handlers, Saw& saw) {
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        const Saw::SawHandler handler = handlers[i];
        handler(saw);
    }
}
} // namespace

std::vector<Saw::SawHandler>& Saw::PointEvents() { return Announcements().points; }
std::vector<Saw::SawHandler>& Saw::DyingEvents() { return Announcements().dying; }
std::vector<Saw::SawHandler>& Saw::DeathEvents() { return Announcements().death; }

void Saw::DescribeType(platform::TypeBuilder<Saw>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("lastSign", &Saw::lastSign)
        .Field("DeathTemplate", &Saw::DeathTemplate)
        .Required()
        .Field("SpriteObject", &Saw::SpriteObject)
        .Required()
        .PrivateField("collider", &Saw::collider)
        .PrivateField("borderCollider", &Saw::borderCollider)
        .PrivateField("sawAmr", &Saw::sawAmr)
        .PrivateField("spriteRenderer", &Saw::spriteRenderer)
        .Field("RewardObject", &Saw::RewardObject)
        .Required()
        .Field("MainCollider", &Saw::MainCollider)
        .Required()
        .PrivateField("nearMissFlag", &Saw::nearMissFlag)
        .PrivateField("didNearMiss", &Saw::didNearMiss)
        .Property("ConsecutiveNearMisses", &Saw::ConsecutiveNearMisses)
        .Property("ConsecutiveCoins", &Saw::ConsecutiveCoins)
        .Property("LastSwingTime", &Saw::LastSwingTime)
        .Property("Dead", &Saw::Dead)
        .Property("HorizontalSpeedPerSecond", &Saw::HorizontalSpeedPerSecond, &Saw::SetHorizontalSpeedPerSecond)
        .Property("VerticalSpeedPerSecond", &Saw::VerticalSpeedPerSecond, &Saw::SetVerticalSpeedPerSecond)
        .Method("Swing", &Saw::Swing)
        .Method("Kill", &Saw::Kill);
}

Saw::Saw() : horizontalSpeedPerSecond(1.f), verticalSpeedPerSecond(3.f) {}

namespace {
constexpr std::size_t kRewardsAtOnce = 8;
} // namespace

void Saw::OnCreate() {
    sawAmr = GetComponent<SawMoveAndRotate>();
    collider = GetComponent<platform::CircleCollider2D>();
    platform::CircleCollider2D& main = *collider;
    platform::CircleCollider2D& inner = gameObject().AddComponent<platform::CircleCollider2D>();
    inner.SetIsTrigger(true);
    inner.SetOffset(main.offset());
    inner.SetRadius(main.radius() * kInnerCircleScale);
    borderCollider = &inner;
    spriteRenderer = SpriteObject->GetComponent<platform::SpriteRenderer>();
    spriteRest = SpriteObject->transform().localPosition();
    // Coins stay with their blocks until the blocks go round again: a handful at once.
    if (RewardObject) scene().Reserve(*RewardObject, kRewardsAtOnce);
    // The remains of a death: one at a time, built ahead so that dying allocates nothing.
    if (DeathTemplate) scene().Reserve(*DeathTemplate, 1);
    // The popups' texts measured now, so that a near miss or a death in play measures nothing.
    for (const char* face : kNearMissFaces) WaftText2D::Prepare(face, kNearMissFontSize);
    WaftText2D::Prepare(kDeathFace, kDeathFontSize);
    // The saw stands still until its first swing.
    if (SawMoveAndRotate* amr = sawAmr.tryGet()) amr->SetEnabled(false);
}

void Saw::OnEnable() {
    if (wobble.IsRunning()) StopRoutine(wobble);
    if (platform::SceneObject* sprite = SpriteObject.tryGet()) sprite->transform().SetLocalPosition(spriteRest);
    lastSwingTime = 0.f;
    nearMissFlag = false;
    dead = false;
    consecutiveCoins.clear();
    consecutiveNearMisses = 0;
}

float Saw::GetMaximumRadius() const {
    return 0.5f * PlenkLibrary::Extensions::Vector2Ext::MaximumLength(spriteRenderer->size()) *
        PlenkLibrary::Extensions::Vector3Ext::MaximumLength(transform().localScale());
}

void Saw::Swing() {
    SawMoveAndRotate* amr = sawAmr.tryGet();
    if (amr == nullptr) return;
    // While the saw climbs towards the middle of the screen a tap does nothing, but says so.
    if (amr->CurrentMovePerSecond().y > 0.f) {
        AcknowledgeIgnoredTap();
        return;
    }
    AudioManager::Gameplay().Swing.Play();
    consecutiveCoins.clear();
    lastSwingTime = platform::Time::physicsTime();
    amr->SetEnabled(true);
    lastSign = -lastSign;
    const float sign = static_cast<float>(lastSign);
    amr->movePerSecond = glm::vec2(horizontalSpeedPerSecond * sign, verticalSpeedPerSecond * sign);
    if (!didNearMiss) {
        // No near miss since the last swing: the streak is broken.
        consecutiveNearMisses = 0;
        nearMissFlag = false;
    }
    didNearMiss = false;
}

void Saw::AcknowledgeIgnoredTap() {
    // Its sampler keeps a generator of its own, and the wobble draws nothing: a seeded run goes on
    // exactly as it would without the tap.
    if (AudioManager* audio = AudioManager::Instance(); audio != nullptr && !audio->ui.IgnoredTap.audioClips.empty())
        audio->ui.IgnoredTap.Play();
    if (!SpriteObject.alive()) return;
    if (wobble.IsRunning()) StopRoutine(wobble);
    wobble = StartRoutine(Wobble());
}

platform::Routine Saw::Wobble() {
    platform::Transform& sprite = SpriteObject->transform();
    constexpr float kTurn = 6.2831853f;
    // Scaled time: a wobble waits through a pause with the rest of the saw.
    for (float t = 0.f; t < kWobbleSeconds; t += platform::Time::deltaTime()) {
        const float f = t / kWobbleSeconds;
        const float shake = kWobbleAmplitude * (1.f - f) * std::sin(kTurn * kWobbleCycles * f);
        sprite.SetLocalPosition(spriteRest + glm::vec3(shake, 0.f, 0.f));
        co_await platform::NextFrame{};
    }
    sprite.SetLocalPosition(spriteRest);
}

void Saw::OnTriggerEnter(platform::Collider2D& other) {
    if (dead) return;
    StickBlock* block = other.gameObject().GetComponent<StickBlock>();
    if (block == nullptr) return;

    if (block->material != StickMaterial::Wooden) {
        if (other.IsTouching(*borderCollider)) {
            nearMissFlag = false;
            Kill();
        } else {
            nearMissFlag = true;
        }
        return;
    }

    // Both circles report the same block; only the first report counts.
    if (block->IsHit()) return;
    if (RewardObject == nullptr)
        throw std::logic_error("the saw '" + gameObject().Path() + "' has no coin reward (RewardObject) to clone");
    Announce(PointEvents(), *this);

    platform::SceneObject& reward = scene().Clone(*RewardObject, block->transform().position() + kCoinOffset,
                                                  glm::quat(1.f, 0.f, 0.f, 0.f), &block->gameObject());
    CoinParent* coin = reward.GetComponent<CoinParent>();
    if (coin == nullptr) throw std::logic_error("the coin reward " + RewardObject->name + " of the saw carries no CoinParent");
    consecutiveCoins.push_back(coin);

    block->OnHit(sawAmr->movePerSecond);

    if (consecutiveCoins.size() == 2) {
        // A coin that went with its block in the meantime has nothing left to animate.
        CoinParent* first = consecutiveCoins[0].tryGet();
        CoinParent* second = consecutiveCoins[1].tryGet();
        if (first != nullptr && second != nullptr && first->coin.alive() && second->coin.alive())
            CoinParent::DoubleHit(*first, *second);
    }
    AudioManager::Gameplay().WoodImpact.Play();
    Buzz(kCutBuzz);
}

void Saw::OnTriggerExit(platform::Collider2D& other) {
    if (dead || !nearMissFlag) return;
    StickBlock* block = other.gameObject().GetComponent<StickBlock>();
    if (block == nullptr || block->material != StickMaterial::Steel) return;

    AudioManager::Gameplay().NearMiss.Play();
    Buzz(kNearMissBuzz);
    const char* face =
        kNearMissFaces[static_cast<std::size_t>(platform::Random::Range(0, static_cast<int>(kNearMissFaces.size())))];
    ++consecutiveNearMisses;
    const glm::vec3 centre = collider->bounds().center;
    WaftText2D::JumpAndFall(face, platform::Color::Black(), centre, kNearMissFontSize);
    nearMissFlag = false;

    PlenkLibrary::PlayerAccount& account = PlenkLibrary::PlayerController()[0];
    if (consecutiveNearMisses > account.ConsecutiveNearMisses()) {
        account.SetConsecutiveNearMisses(consecutiveNearMisses);
        const auto& skins = PlenkLibrary::Player::PlayerItems::SawSkins();
        if (skins.at(kNearMissSkinIndex).cost == static_cast<double>(consecutiveNearMisses)) {
            for (int i = 0; i < kCelebrationPopups; ++i)
                WaftText2D::JumpAndFall(":O", platform::Color::Red(), centre, kNearMissFontSize);
        }
    }
    didNearMiss = true;
}

void Saw::Kill() {
    if (dead) return;
    if (DeathTemplate == nullptr)
        throw std::logic_error("the saw '" + gameObject().Path() + "' has no death template (DeathTemplate) to clone");
    Announce(DyingEvents(), *this);
    dead = true;
    Buzz(kDeathBuzz);
    consecutiveNearMisses = 0;
    nearMissFlag = false;
    consecutiveCoins.clear();

    platform::Transform& tr = transform();
    platform::SceneObject& remains = scene().Clone(*DeathTemplate, tr.position(), glm::quat(1.f, 0.f, 0.f, 0.f));
    remains.transform().SetLocalScale(tr.localScale());
    WaftText2D::Bounce(kDeathFace, platform::Color::Red(), collider->bounds().center, kDeathFontSize);

    scene().Destroy(gameObject());
    // The saw is gone from here on; those who hear of its death find it gone.
    Announce(DeathEvents(), *this);
    AudioManager::Gameplay().SteelImpact.Play();
}
