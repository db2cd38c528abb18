#include "app/AutoplayBot.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "game/Game.h"
#include "game/GameStage.h"
#include "game/MouseController.h"
#include "game/Zintor.h"
#include "gameplay/Saw.h"
#include "gameplay/SawMoveAndRotate.h"
#include "gameplay/ScreenExt.h"
#include "gameplay/StickBlock.h"
#include "gameplay/StickMaterial.h"
#include "gameplay/StickSpawner.h"
#include "interface/GUI.h"
#include "library/Movement/Vector3andSpace.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "platform/window/Screen.h"

using Assets::Scripts::User::Interface::Graphics::GUI;

namespace {
// Closest the inner circle may come to steel. The physics gives boxes a skin of 0.01, so this
// leaves a few hundredths on top of it.
constexpr float kMinClearance = 0.04f;
// A pass this far from steel is comfortable: not even the outer circle comes near it.
constexpr float kComfortClearance = 0.14f;
// A near miss: steel this far inside the outer circle at a physics step.
constexpr float kNearMissDepth = 0.02f;
// A cut: wood this far inside the outer circle at a physics step.
constexpr float kCutDepth = 0.02f;
// The inner circle must stay this far from the edge of the screen.
constexpr float kEdgeMargin = 0.03f;
// A saw that has stood this long without a good first pass taps at the first safe one.
constexpr int kPatience = 600;
// A press is let go after this many frames even if the pointer tracker has not seen it.
constexpr int kMaxHold = 10;
// Frames to wait after pressing a button.
constexpr int kButtonCooldown = 30;
// Where a swing tap may land, as fractions of the screen (the first with no button under it).
constexpr glm::vec2 kFieldPoints[] = {{0.5f, 0.2f}, {0.5f, 0.55f}, {0.3f, 0.35f}, {0.7f, 0.35f}, {0.5f, 0.8f}};
} // namespace

AutoplayBot::AutoplayBot(platform::ScriptedInput& input) : input_(&input) {
    blocks_.reserve(128);
    beginButtons_.reserve(8);
}

void AutoplayBot::FrameEnd(platform::Scene& scene) {
    Zintor* controller = Zintor::Instance();
    if (controller == nullptr) return; // no game in this scene
    if (buttonCooldown_ > 0) --buttonCooldown_;

    // The fingers: a swing press is held until the pointer tracker (which looks at physics steps
    // only) has seen it, and the next waits until it has seen the release.
    MouseController* mouse = Game::MouseController().tryGet();
    const bool trackerDown = mouse != nullptr && mouse->Lmb.IsDown();
    if (holding_) {
        ++heldFrames_;
        if (trackerDown || heldFrames_ >= kMaxHold) {
            input_->Release();
            holding_ = false;
            releasing_ = true;
            heldFrames_ = 0;
        }
        return;
    }
    if (releasing_) {
        ++heldFrames_;
        if (trackerDown && heldFrames_ < kMaxHold) return;
        releasing_ = false;
        heldFrames_ = 0;
    }

    if (Game::Stage() == GameStage::InGame) {
        Saw* saw = controller->saw.tryGet();
        if (saw != nullptr && !saw->Dead() && saw->isActiveAndEnabled()) PlayRun(scene, *saw);
        return;
    }
    planned_ = false;
    PlayMenus(scene);
}

// ---- menus ------------------------------------------------------------------------------------

void AutoplayBot::PlayMenus(platform::Scene& scene) {
    if (buttonCooldown_ > 0) return;
    const GUI* gui = GUI::Instance();
    if (gui != nullptr && gui->DisableInput()) return;
    FindButtons(scene);
    if (PressButton(scene, beginButtons_)) {
        ++stats_.runsBegun;
        buttonCooldown_ = kButtonCooldown;
    }
}

void AutoplayBot::FindButtons(platform::Scene& scene) {
    if (buttonsFound_) return;
    // Buttons by what their click calls on the game controller.
    const platform::TypeInfo& controllerType = platform::TypeOf<Zintor>();
    for (const auto& object : scene.objects()) {
        if (!object->IsAlive()) continue;
        for (platform::Component* c : object->components()) {
            auto* button = dynamic_cast<platform::UIButton*>(c);
            if (button == nullptr || !button->IsAlive()) continue;
            for (const auto& binding : button->onClick.bindings()) {
                if (binding.method == nullptr || binding.method->declaringType != &controllerType) continue;
                if (binding.method->name == "Begin") beginButtons_.emplace_back(button);
                else if (binding.method->name == "MainMenu") homeButtons_.emplace_back(button);
            }
        }
    }
    buttonsFound_ = !beginButtons_.empty();
}

bool AutoplayBot::PressButton(platform::Scene& scene, const std::vector<platform::Ref<platform::UIButton>>& buttons) {
    for (const auto& ref : buttons) {
        platform::UIButton* button = ref.tryGet();
        if (button == nullptr || !button->IsInteractable()) continue;
        const platform::UIRect* rect = button->GetComponent<platform::UIRect>();
        if (rect == nullptr) continue;
        const glm::vec3 screen = platform::Camera::Main().WorldToScreenPoint(rect->bounds().center);
        const glm::vec2 point(screen.x, screen.y);
        // Only what a finger could press: nothing lies over the button there.
        if (platform::UIEvents::SelectableAt(scene, point) != button) continue;
        input_->Tap(point);
        return true;
    }
    return false;
}

// Every other run lets the saw run into the edge (a saw that still stands is started first); the
// others go home with the back button.
void AutoplayBot::EndRun(platform::Scene& scene, bool standing) {
    if (!ending_) {
        ending_ = true;
        planned_ = false;
        ++stats_.runsEnded;
    }
    if (runsSeen_ % 2 == 1) {
        if (standing) {
            input_->PressAt(FieldTapPoint(scene));
            holding_ = true;
            heldFrames_ = 0;
        }
        return;
    }
    if (buttonCooldown_ > 0) return;
    FindButtons(scene);
    if (PressButton(scene, homeButtons_)) buttonCooldown_ = kButtonCooldown;
}

glm::vec2 AutoplayBot::FieldTapPoint(platform::Scene& scene) {
    const glm::vec2 size(static_cast<float>(platform::Screen::Width()), static_cast<float>(platform::Screen::Height()));
    for (const glm::vec2 f : kFieldPoints) {
        const glm::vec2 p = f * size;
        if (platform::UIEvents::SelectableAt(scene, p) == nullptr) return p;
    }
    return kFieldPoints[0] * size;
}

// ---- the run ----------------------------------------------------------------------------------

void AutoplayBot::PlayRun(platform::Scene& scene, Saw& saw) {
    if (saw_.tryGet() != &saw) {
        saw_ = platform::Ref<Saw>(&saw);
        planned_ = false;
        standingFrames_ = 0;
        ending_ = false;
        runStart_ = platform::Time::timeD();
        ++runsSeen_;
    }
    SawMoveAndRotate* motion = saw.GetComponent<SawMoveAndRotate>();
    StickSpawner* spawner = Zintor::Instance()->spawner.tryGet();
    if (motion == nullptr || spawner == nullptr) return;
    const bool standing = !motion->enabled();

    if (ending_ || (runLength_ > 0.f && platform::Time::timeD() - runStart_ >= runLength_)) {
        EndRun(scene, standing);
        return;
    }
    if (standing) {
        ++standingFrames_;
        // The first pass waits until the column has filled the screen and slowed down.
        if (spawner->SpeedOverriden()) return;
    } else if (motion->CurrentMovePerSecond().y > 0.f) {
        // Climbing towards the middle: a swing now would be ignored.
        planned_ = false;
        return;
    }

    const std::uint64_t now = platform::Time::frameCount();
    const double delta = platform::Time::MutableState().deltaTime;
    if (planned_) {
        // The plan holds while the world goes the way it foresaw.
        const std::uint64_t j = now - planMadeAt_;
        bool holds = now <= planFrame_ && j <= static_cast<std::uint64_t>(kHorizon) && std::fabs(delta - planDelta_) < 1e-9 &&
            saw.transform().position().x == outwardX_[j];
        if (holds && planBlock_.alive()) {
            const platform::SceneObject& block = *planBlock_;
            holds = block.activeInHierarchy() && std::fabs(block.transform().position().y - (planBlockY_ - columnDrop_[j])) < 1e-3f;
        }
        if (!holds) planned_ = false;
    }
    if (!planned_) {
        if (!LookAtWorld(saw, *motion, *spawner)) return;
        ++stats_.replans;
        Outlook best;
        best.tier = -3;
        for (int d = 0; d <= kHorizon; ++d) {
            // When the frame that the press a frame earlier reaches has no physics step, both
            // swing at the same step: this later one looks the same and is never preferred.
            if (d > 0 && frameSteps_[static_cast<std::size_t>(d)] == 0) continue;
            Outlook o = Evaluate(d, *motion);
            if (!o.feasible) break; // the saw would reach the edge first; later taps too
            Rate(o);
            // The earliest of the best kind; among unsafe ones the least unsafe.
            const bool better = o.tier > best.tier || (o.tier == best.tier && o.tier <= 0 && o.clearance > best.clearance);
            if (better) best = o;
            if (best.tier >= 3 || (best.tier >= 2 && !seekNearMisses_)) break;
        }
        if (best.tier == -3) best.delay = 0; // no tap can be made in time: tap now
        // A saw standing still is in no hurry: it waits for a pass that cuts wood.
        if (standing && best.tier < 1 && standingFrames_ < kPatience) return;
        planned_ = true;
        planMadeAt_ = now;
        planFrame_ = now + static_cast<std::uint64_t>(best.delay);
        planTier_ = best.tier;
        planDelta_ = delta;
    }
    if (planned_ && now == planFrame_) {
        planned_ = false;
        input_->PressAt(FieldTapPoint(scene));
        holding_ = true;
        heldFrames_ = 0;
        ++stats_.swings;
        if (planTier_ < 0) ++stats_.forcedSwings;
    }
}

bool AutoplayBot::LookAtWorld(Saw& saw, SawMoveAndRotate& motion, StickSpawner& spawner) {
    // The saw's two circles.
    const platform::Collider2D* outer = saw.MainCollider.tryGet();
    if (outer == nullptr) outer = saw.GetComponent<platform::CircleCollider2D>();
    const platform::CircleCollider2D* inner = saw.BorderCollider().tryGet();
    if (outer == nullptr || inner == nullptr) return false;
    const glm::vec3 sawPosition = saw.transform().position();
    const platform::Bounds outerBounds = outer->bounds();
    outerRadius_ = outerBounds.extents.x;
    innerRadius_ = inner->bounds().extents.x;
    circleOffset_ = glm::vec2(outerBounds.center.x - sawPosition.x, outerBounds.center.y - sawPosition.y);
    halfWidth_ = std::fabs(ScreenExt::GetBounds().x);

    // The column: every block handed out, as its collider stands now.
    blocks_.clear();
    haveColumn_ = false;
    planBlock_.reset();
    for (platform::Transform* child : spawner.transform().children()) {
        platform::SceneObject& object = child->gameObject();
        if (!object.IsAlive() || !object.activeInHierarchy()) continue;
        const StickBlock* block = object.GetComponent<StickBlock>();
        const platform::BoxCollider2D* box = object.GetComponent<platform::BoxCollider2D>();
        if (block == nullptr || box == nullptr) continue;
        const platform::Bounds b = box->bounds();
        if (!haveColumn_) {
            columnMinX_ = b.min().x;
            columnMaxX_ = b.max().x;
            columnTop_ = b.max().y;
            haveColumn_ = true;
            planBlock_ = platform::Ref<platform::SceneObject>(&object);
            planBlockY_ = object.transform().position().y;
        } else {
            columnMinX_ = std::min(columnMinX_, b.min().x);
            columnMaxX_ = std::max(columnMaxX_, b.max().x);
            columnTop_ = std::max(columnTop_, b.max().y);
        }
        if (!box->isActiveAndEnabled() || blocks_.size() == blocks_.capacity()) continue; // cut: it meets nothing
        BlockView v;
        v.center = glm::vec2(b.center.x, b.center.y);
        v.half = glm::vec2(b.extents.x, b.extents.y);
        v.steel = block->Material() != StickMaterial::Wooden;
        v.fresh = !v.steel && !block->IsHit();
        blocks_.push_back(v);
    }

    // The frames ahead: their steps, their physics steps and how far the column falls in them,
    // with the spawner's speed as its physics step sets it.
    const platform::Time::State& clock = platform::Time::MutableState();
    double time = clock.time;
    std::uint64_t steps = clock.physicsSteps;
    const double step = clock.physicsStep;
    const double dt = clock.deltaTime;
    const float speed = spawner.speed;
    float speedOverride = spawner.SpeedOverride();
    const bool overriden = spawner.SpeedOverriden();
    const auto& sync = spawner.AutoMoveSync();
    float v = sync ? sync->value.y : speed;
    const bool paused = spawner.Paused();
    float drop = 0.f;
    frameDelta_[0] = static_cast<float>(dt);
    frameSteps_[0] = 0;
    columnDrop_[0] = 0.f;
    for (int k = 1; k <= kHorizon; ++k) {
        time += dt;
        int n = 0;
        while (static_cast<double>(steps + 1) * step <= time + 1e-9) {
            ++steps;
            ++n;
            if (!overriden) {
                float next = speed;
                if (speedOverride > speed) {
                    speedOverride = speedOverride * 0.95f;
                    next = speedOverride;
                }
                v = next;
            }
        }
        frameSteps_[static_cast<std::size_t>(k)] = n;
        frameDelta_[static_cast<std::size_t>(k)] = static_cast<float>(dt);
        if (!paused) drop += v * static_cast<float>(dt);
        columnDrop_[static_cast<std::size_t>(k)] = drop;
    }

    // The saw's motion as it stands.
    const bool standing = !motion.enabled();
    moveX_ = motion.movePerSecond.x;
    // The first swing of a saw sends it towards +x; every later one reverses it.
    newMoveX_ = standing ? saw.HorizontalSpeedPerSecond() : -moveX_;
    boost_ = motion.BoostCharge();
    // The screen and the curve stay put while the bot looks ahead: ask the camera once.
    track_ = motion.CurrentTrack();
    // The saw's way if nobody taps, and what it meets up to each frame: the first part of every
    // later swing's way, looked at once here instead of again for each delay. Its height matters
    // only up to the first frame at the edge.
    const auto sees = [this](int k) { return k + 1 <= kHorizon && frameSteps_[static_cast<std::size_t>(k + 1)] > 0; };
    Outlook seen;
    seen.clearance = 1e9f;
    std::uint64_t cuts = 0;
    outwardEdge_ = kHorizon + 1;
    float x = sawPosition.x;
    float y = sawPosition.y;
    float boost = boost_;
    for (int k = 0; k <= kHorizon; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (k > 0 && !standing && std::fabs(x) < halfWidth_ * 2.f) {
            x = x + track_.XSpeedAt(x, moveX_, frameDelta_[i], boost);
            boost *= 0.75f;
            if (outwardEdge_ > kHorizon) y = track_.YAt(x);
        }
        outwardX_[i] = x;
        if (outwardEdge_ > kHorizon && std::fabs(x + circleOffset_.x) + innerRadius_ >= halfWidth_ - kEdgeMargin)
            outwardEdge_ = k;
        if (outwardEdge_ > kHorizon) CheckState(k, x, y, sees(k), seen, cuts);
        outwardClearance_[i] = seen.clearance;
        outwardGraze_[i] = seen.graze;
        outwardCuts_[i] = cuts;
    }
    return true;
}

int AutoplayBot::SwingFrame(int delay) const {
    // The press reaches the game in frame 1 + delay; the pointer tracker sees it, and the saw
    // swings, at the first physics step from then on, before that frame's motion step.
    int swingFrame = 1 + delay;
    while (swingFrame <= kHorizon && frameSteps_[static_cast<std::size_t>(swingFrame)] == 0) ++swingFrame;
    return swingFrame;
}

AutoplayBot::Outlook AutoplayBot::Evaluate(int delay, SawMoveAndRotate& motion) const {
    Outlook o;
    o.delay = delay;
    o.clearance = 1e9f;
    std::uint64_t cutMask = 0;
    const auto sees = [this](int k) { return k + 1 <= kHorizon && frameSteps_[static_cast<std::size_t>(k + 1)] > 0; };

    const int swingFrame = SwingFrame(delay);
    if (swingFrame > kHorizon) return o;

    // Until then the saw keeps going.
    if (outwardEdge_ < swingFrame) return o; // the edge first
    o.clearance = outwardClearance_[static_cast<std::size_t>(swingFrame - 1)];
    o.graze = outwardGraze_[static_cast<std::size_t>(swingFrame - 1)];
    cutMask = outwardCuts_[static_cast<std::size_t>(swingFrame - 1)];
    const bool standing = !motion.enabled();
    float x = outwardX_[static_cast<std::size_t>(swingFrame - 1)];
    if (!standing && swingFrame >= 2) {
        // A swing while the next step would take the saw higher is ignored.
        const float dt = frameDelta_[static_cast<std::size_t>(swingFrame - 1)];
        const float dy = track_.PredictStep(x, moveX_, dt).y - track_.PredictStep(x, 0.f, dt).y;
        if (dy > 0.f) return o;
    }

    // Back the other way, through the column and out of its reach on the far side.
    const float side = newMoveX_ > 0.f ? 1.f : -1.f;
    const float farEdge = haveColumn_ ? std::max(std::fabs(columnMinX_), std::fabs(columnMaxX_)) : 0.f;
    const float clear = farEdge + outerRadius_ + kComfortClearance;
    float boost = 0.f;
    const float reach = outerRadius_ + kComfortClearance;
    for (int k = swingFrame; k <= kHorizon; ++k) {
        // The motion step's x; its height only where the column is within reach.
        x = x + track_.XSpeedAt(x, newMoveX_, frameDelta_[static_cast<std::size_t>(k)], boost);
        if (std::fabs(x + circleOffset_.x) + innerRadius_ >= halfWidth_ - kEdgeMargin) return o;
        const float cx = x + circleOffset_.x;
        if (haveColumn_ && cx + reach >= columnMinX_ && cx - reach <= columnMaxX_)
            CheckState(k, x, track_.YAt(x), sees(k), o, cutMask);
        if (side * (x + circleOffset_.x) > clear) {
            o.feasible = true;
            break;
        }
    }
    o.cuts = std::popcount(cutMask);
    return o;
}

void AutoplayBot::CheckState(int frame, float x, float y, bool physicsSees, Outlook& o, std::uint64_t& cutMask) const {
    if (!haveColumn_) return;
    const float cx = x + circleOffset_.x;
    const float cy = y + circleOffset_.y;
    const float reach = outerRadius_ + kComfortClearance;
    if (cx + reach < columnMinX_ || cx - reach > columnMaxX_) return;
    const float drop = columnDrop_[static_cast<std::size_t>(frame)];
    // Above the column's top nothing has been spawned yet: it may turn out to be steel.
    if (cy + outerRadius_ + kMinClearance > columnTop_ - drop) o.clearance = std::min(o.clearance, -1.f);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const BlockView& b = blocks_[i];
        const float dx = std::max(std::fabs(cx - b.center.x) - b.half.x, 0.f);
        const float dy = std::max(std::fabs(cy - (b.center.y - drop)) - b.half.y, 0.f);
        if (dx > reach || dy > reach) continue;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (b.steel) {
            o.clearance = std::min(o.clearance, distance - innerRadius_);
            if (physicsSees) o.graze = std::min(o.graze, distance);
        } else if (b.fresh && physicsSees && distance < outerRadius_ - kCutDepth && i < 64) {
            cutMask |= std::uint64_t{1} << i;
        }
    }
}

void AutoplayBot::Rate(Outlook& o) const {
    if (!o.feasible) {
        o.tier = -2;
        return;
    }
    if (o.clearance < kMinClearance) {
        o.tier = -1;
        return;
    }
    if (o.cuts == 0) {
        o.tier = 0;
        return;
    }
    if (seekNearMisses_ && o.graze < outerRadius_ - kNearMissDepth) {
        o.tier = 3;
        return;
    }
    o.tier = o.clearance >= kComfortClearance ? 2 : 1;
}
