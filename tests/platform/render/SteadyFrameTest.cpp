// A steady frame with sprites, text, a particle burst, an animation and an interface draws
// without a single heap allocation.
#include "RenderFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Behaviour.h"
#include "platform/input/Input.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/RenderService.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "support/AllocationCounter.h"

using testing_support::g_allocations;
using testing_support::g_counting;

// The counting allocator hands out malloc'ed blocks; GCC cannot see that new and delete match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

using namespace platform;
using render_test::RenderTest;

namespace {

// What game code does every frame: flash a block, throw a burst now and then, move things.
class Busy : public Behaviour {
public:
    // Both pointers are set by the test before the first frame and are used without a check; the
    // scene owns what they point to.
    SpriteRenderer* block = nullptr;
    ParticleBurst* burst = nullptr;
    int frame = 0;
    void OnUpdate() override {
        ++frame;
        // The value is on while the last digit of the frame number is 0 to 4 and off for 5 to 9,
        // so it changes twice in ten frames.
        block->SetMaterialFloat("_FlashAmount", frame % 10 < 5 ? 0.75f : 0.f);
        block->transform().Rotate({0.f, 0.f, 1.f});
        // This happens at frames 45 and 90 of the warm-up and goes on while allocations are
        // counted, so a new burst has to manage with the memory of earlier ones.
        if (frame % 45 == 0) burst->Emit();
    }
};

class SteadyFrameTest : public RenderTest {};

// Builds a mixed scene, runs 120 frames so that buffers can grow and pictures can be made, and
// then counts heap allocations over 600 more. Clicks and sorts are compared as well, to show that
// the counted frames did real work.
TEST_F(SteadyFrameTest, FramesAfterWarmUpAllocateNothing) {
    AddOffscreen(360, 640);
    engine().AddSubsystem(std::make_unique<UIEvents>());

    // Twenty sprites from x = -2 to 1.8, switching between two pictures.
    for (int i = 0; i < 20; ++i) {
        auto& o = Object("Stick", {-2.f + 0.2f * static_cast<float>(i), 1.f});
        o.AddComponent<SpriteRenderer>().SetSprite(Asset(i % 2 ? "stick_wood_1" : "stick_steel_2"));
    }
    auto& panel = Object("Panel", {0.f, -1.f}).AddComponent<SpriteRenderer>();
    panel.SetSprite(Asset("panel"));
    panel.SetDrawMode(SpriteDrawMode::Sliced);
    panel.SetSize({4.f, 2.f});
    auto& label = Object("Label", {0.f, -1.f}).AddComponent<TextLabel>();
    label.SetText(":O");
    label.SetFontSize(5.f);
    label.SetSortingOrder(1);
    auto& burstObj = Object("Burst", {0.f, 2.f});
    auto& burst = burstObj.AddComponent<ParticleBurst>();
    burst.sprites = {Asset("confetti_1"), Asset("confetti_2"), Asset("chip_1")};
    burst.count = 40;
    auto& animated = Object("Animated", {1.f, 3.f});
    animated.AddComponent<SpriteRenderer>().SetSprite(Asset("coin"));
    auto& animator = animated.AddComponent<Animator>();
    AnimatorState pop;
    pop.name = "ScalePop";
    // Without the loop, the animation would be over after 0.3 s and would not be running in the
    // counted frames.
    pop.loop = true;
    AnimationTrack scale;
    scale.property = AnimatedProperty::LocalScale;
    scale.keys = {{0.f, {1, 1, 1}, 1.f}, {0.1f, {1.3f, 1.3f, 1}, 1.f}, {0.3f, {1, 1, 1}, 1.f}};
    pop.tracks.push_back(scale);
    // The list of states can be shared between animators, so it is changed through Edit. The state
    // has to be there before Play looks it up by name.
    animator.states.Edit().push_back(pop);
    animator.Play("ScalePop");

    auto& ui = Object("UI");
    ui.AddComponent<Canvas>();
    auto& button = Object("Button", {}, &ui);
    auto& br = button.AddComponent<UIRect>();
    br.SetSizeDelta({400.f, 160.f});
    br.SetAnchoredPosition({0.f, -450.f});
    auto& image = button.AddComponent<UIImage>();
    image.SetSprite(Asset("button_wide_green"));
    image.SetSliced(true);
    int clicks = 0;
    button.AddComponent<UIButton>().onClick.AddListener([&clicks] { ++clicks; });
    auto& text = Object("Text", {}, &button);
    auto& tr = text.AddComponent<UIRect>();
    tr.SetAnchorMin({0.f, 0.f});
    tr.SetAnchorMax({1.f, 1.f});
    tr.SetSizeDelta({0.f, 0.f});
    text.AddComponent<UIText>().SetText("PLAY");

    auto& busy = Object("Busy").AddComponent<Busy>();
    busy.block = scene().Find("Stick")->GetComponent<SpriteRenderer>();
    busy.burst = &burst;

    // The pointer taps the button every 30 frames.
    const glm::vec3 at = Camera::Main().WorldToScreenPoint(button.transform().position());
    auto pointer = [&](int frame) {
        // The test writes the input state itself; no SdlInput is added that could write to it too.
        Input::State& s = Input::MutableState();
        s.mouse = {at.x, at.y};
        // A tap spans three frames of thirty: pressed in frame 0, still held in frame 1, released
        // in frame 2.
        s.buttonsDown[0] = frame % 30 == 0;
        s.buttonsUp[0] = frame % 30 == 2;
        s.buttons[0] = frame % 30 < 2;
    };
    for (int f = 0; f < 120; ++f) {
        pointer(f);
        StepFrames(1);
    }
    // Without this, a pointer that missed the button would go unnoticed and the count would cover
    // less than it claims.
    ASSERT_GT(clicks, 0);
    const auto sorts = scene().Service<RenderService>().sortCount();
    const int clicksBefore = clicks;

    g_allocations = 0;
    g_counting = true;
    // Carries on at 120, a multiple of 30, so the rhythm of the taps is unbroken: 600 / 30 = 20
    // taps.
    for (int f = 120; f < 720; ++f) {
        pointer(f);
        StepFrames(1);
    }
    // Counting ends before the checks, which may allocate themselves.
    g_counting = false;
    // The input state is global and would otherwise carry the last pointer position into later
    // tests.
    Input::Reset();
    EXPECT_EQ(g_allocations, 0);
    EXPECT_EQ(clicks - clicksBefore, 20) << "the taps went through";
    // Moving, flashing and animating things must not cause the draw order to be sorted again.
    EXPECT_EQ(scene().Service<RenderService>().sortCount(), sorts);
}

} // namespace

// A template reserved ahead (a cut's hit effect: a burst, and a sprite with its animator) is cloned,
// released and cloned again in play without a heap allocation, also while Refs still hold the
// clones released before (as the saw holds its last coins); and every clone made over plays as a
// fresh one.
TEST_F(SteadyFrameTest, ReservedClonesComeAndGoWithoutAllocating) {
    AddOffscreen(360, 640);
    const ObjectTemplate t = LoadTemplateFile("templates/StickHit.yaml");
    auto& block = Object("Block");
    // Room for the two clones that hang below the block at the same time; the template is reserved
    // twice for the same reason.
    block.transform().ReserveChildren(2);
    scene().Reserve(t, 2);
    std::vector<Ref<Component>> held;
    // Held reaches at most eight entries, four from the previous round and four new ones, so it
    // never has to grow.
    held.reserve(16);
    auto round = [&](int r) {
        SceneObject& a = scene().Clone(t, {0.f, 0.f, 0.f}, glm::quat(1, 0, 0, 0), &block);
        SceneObject& b = scene().Clone(t, {1.f, 0.f, 0.f}, glm::quat(1, 0, 0, 0), &block);
        for (SceneObject* o : {&a, &b}) {
            auto* burst = o->GetComponent<ParticleBurst>();
            auto* flash = o->transform().Find("Flash")->gameObject().GetComponent<SpriteRenderer>();
            auto* animator = o->transform().Find("Flash")->gameObject().GetComponent<Animator>();
            ASSERT_TRUE(burst && flash && animator);
            // The text after each check is put together only if the check fails, so passing rounds
            // allocate nothing for it.
            EXPECT_EQ(burst->aliveCount(), 10) << "round " << r;
            // The previous round set this value on its clones, so a clone made over must have lost
            // it. The scale below is checked for the same reason, as the animation may have moved
            // it.
            EXPECT_FALSE(flash->HasMaterialFloat(SpriteRenderer::kFlashAmount)) << "round " << r;
            EXPECT_TRUE(animator->isPlaying()) << "round " << r;
            EXPECT_FLOAT_EQ(flash->transform().localScale().x, 0.35f) << "round " << r;
            // Leaves a mark for the next round to look for.
            flash->SetMaterialFloat(SpriteRenderer::kFlashAmount, 0.5f);
            held.emplace_back(burst);
            held.emplace_back(animator);
        }
        StepFrames(5);
        scene().Destroy(a);
        scene().Destroy(b);
        StepFrames(2);
        // Only this round's four Refs stay, so the next round clones while they still refer to
        // released components. Erasing keeps the vector's capacity.
        if (held.size() > 4) held.erase(held.begin(), held.begin() + 4); // the previous round's go
    };
    // The first round runs uncounted, since first use may still allocate.
    round(0);
    g_allocations = 0;
    g_counting = true;
    for (int r = 1; r < 4; ++r) round(r);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    // A Ref must report its component as gone even though the memory is kept for the next clone.
    for (const Ref<Component>& c : held) EXPECT_FALSE(c.alive());
}
