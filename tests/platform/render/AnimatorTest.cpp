// Animator states: keyframed tracks on the object and its children, played by name or id.
#include "RenderFixture.h"

#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

#include "platform/core/Log.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"

using namespace platform;
using render_test::RenderTest;

namespace {

// With an empty path the track moves the animator's own object; otherwise the path names a child,
// such as "Icon".
AnimationTrack Track(AnimatedProperty p, std::vector<AnimationKey> keys, std::string path = "") {
    AnimationTrack t;
    t.path = std::move(path);
    t.property = p;
    t.keys = std::move(keys);
    return t;
}

AnimatorState State(std::string name, std::vector<AnimationTrack> tracks, bool loop = false) {
    AnimatorState s;
    s.name = std::move(name);
    s.tracks = std::move(tracks);
    s.loop = loop;
    return s;
}

class AnimatorTest : public RenderTest {
protected:
    // The base set-up runs first, then the objects are made. The child's name must stay "Icon",
    // since the tracks find it by that path.
    void SetUp() override {
        RenderTest::SetUp();
        root_ = &Object("Coin");
        icon_ = &Object("Icon", {}, root_);
        // The alpha track in "Fade" works on this renderer's colour.
        icon_->AddComponent<SpriteRenderer>().SetSprite(Solid(Color::White()));
        animator_ = &root_->AddComponent<Animator>();
        // "MoveUp" lasts one second. The scale of the icon peaks in the middle, at 0.5 s, so a
        // track that skipped its middle key would stay at 1 throughout.
        animator_->states.Edit().push_back(
            State("MoveUp",
                  {Track(AnimatedProperty::LocalPosition, {{0.f, {0, 0, 0}}, {1.f, {2, 4, 0}}}),
                   Track(AnimatedProperty::LocalScale, {{0.f, {1, 1, 1}}, {0.5f, {2, 2, 1}}, {1.f, {1, 1, 1}}}, "Icon")}));
        // 180 degrees in 2 seconds, so 90 degrees a second, and the only state here that loops.
        animator_->states.Edit().push_back(State("Spin",
                                                 {Track(AnimatedProperty::LocalRotation, {{0.f, {0, 0, 0}}, {2.f, {0, 0, 180}}})},
                                                 /*loop=*/true));
        // An alpha key leaves its vector empty and carries its value in the third place: 1 at the
        // start, 0 after a second.
        animator_->states.Edit().push_back(
            State("Fade", {Track(AnimatedProperty::ColorAlpha, {{0.f, {}, 1.f}, {1.f, {}, 0.f}}, "Icon")}));
    }

    // Plain pointers to objects made in SetUp; the test class does not delete them.
    SceneObject* root_ = nullptr;
    SceneObject* icon_ = nullptr;
    Animator* animator_ = nullptr;
};

TEST_F(AnimatorTest, PlayStartsFromTheFirstKeyAndRunsThroughTheKeys) {
    // The object starts away from the first key, so the check after Play can tell whether the
    // start pose was applied.
    root_->transform().SetLocalPosition({9, 9, 9});
    ASSERT_TRUE(animator_->Play("MoveUp"));
    EXPECT_EQ(root_->transform().localPosition(), glm::vec3(0.f)) << "the start pose at once";
    EXPECT_TRUE(animator_->isPlaying());

    // A quarter of the way from 0 to 2 is 0.5 in x. The scale goes from 1 to 2 in half a second,
    // so it is halfway, at 1.5.
    StepSeconds(0.25);
    EXPECT_NEAR(root_->transform().localPosition().x, 0.5f, 1e-3f);
    EXPECT_NEAR(icon_->transform().localScale().x, 1.5f, 1e-3f) << "the child's track";
    // Half a second in all: y is half of 4, and the scale is at its peak of 2.
    StepSeconds(0.25);
    EXPECT_NEAR(root_->transform().localPosition().y, 2.f, 1e-3f);
    EXPECT_NEAR(icon_->transform().localScale().y, 2.f, 1e-3f);

    // This runs to 1.5 s, past the end at 1 s. The pose must stop on the last key and not run
    // beyond it, which is why exact equality is checked here and a tolerance above.
    StepSeconds(1.0);
    EXPECT_FALSE(animator_->isPlaying());
    EXPECT_EQ(root_->transform().localPosition(), glm::vec3(2, 4, 0)) << "ends on its last key";
    EXPECT_EQ(icon_->transform().localScale(), glm::vec3(1.f));

    // Code may move the object after the state ended; nothing plays over it.
    root_->transform().SetLocalPosition({5, 5, 0});
    // Some frames must pass here: an ended state that still wrote its last pose would pull the
    // object back to (2, 4, 0).
    StepFrames(3);
    EXPECT_EQ(root_->transform().localPosition(), glm::vec3(5, 5, 0));

    // Playing again starts from the start.
    ASSERT_TRUE(animator_->Play(Animator::StateId("MoveUp")));
    EXPECT_EQ(root_->transform().localPosition(), glm::vec3(0.f));
    EXPECT_FLOAT_EQ(animator_->currentTime(), 0.f);
}

TEST_F(AnimatorTest, LoopingStatesStartOverAndRotationAndAlphaAreAnimated) {
    animator_->Play("Spin");
    // 2.5 s is 0.5 s into the second round, and 0.5 * 90 = 45 degrees.
    StepSeconds(2.5); // a quarter into the second round of 180 degrees
    EXPECT_NEAR(root_->transform().localEulerAngles().z, 45.f, 0.5f);
    EXPECT_TRUE(animator_->isPlaying());

    auto& sprite = *icon_->GetComponent<SpriteRenderer>();
    // Red, green and blue get values of their own, so a track that wrote the whole colour would be
    // noticed.
    sprite.SetColor({0.2f, 0.4f, 0.6f, 1.f});
    // "Spin" is still looping at this point; Play replaces it without a stop in between.
    animator_->Play("Fade");
    StepSeconds(0.5);
    EXPECT_NEAR(sprite.color().a, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(sprite.color().g, 0.4f) << "only the alpha";
    // 1.5 s in all, beyond the last key, so alpha rests at exactly 0.
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(sprite.color().a, 0.f);
}

TEST_F(AnimatorTest, StateIdsAreStableHashes) {
    // FNV-1a (32 bit) test vectors: the same numbers in every run and on every host.
    EXPECT_EQ(static_cast<std::uint32_t>(Animator::StateId("")), 0x811c9dc5u);
    EXPECT_EQ(static_cast<std::uint32_t>(Animator::StateId("a")), 0xe40c292cu);
    EXPECT_EQ(static_cast<std::uint32_t>(Animator::StateId("foobar")), 0xbf9cf968u);
    EXPECT_NE(Animator::StateId("CoinMoveUpStart"), Animator::StateId("CoinMoveDownStart"));
    // The id of a name and the id the animator looks up must come from the same hash, or playing
    // by id would find nothing.
    EXPECT_TRUE(animator_->HasState(Animator::StateId("Spin")));
}

TEST_F(AnimatorTest, UnknownStatesAndLayersChangeNothingAndSaySo) {
    std::ostringstream log;
    // The sink writes into the stream above by reference, so it is removed again before the stream
    // goes out of scope.
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    Log::AddSink(sink);
    root_->transform().SetLocalPosition({3, 3, 0});
    EXPECT_FALSE(animator_->Play("ScalePop"));
    EXPECT_FALSE(animator_->Play(Animator::StateId("Nope")));
    // The state exists, but layer 1 does not: a known name alone is not enough.
    EXPECT_FALSE(animator_->Play("MoveUp", 1));
    Log::RemoveSink(sink);
    EXPECT_FALSE(animator_->isPlaying());
    EXPECT_EQ(root_->transform().localPosition(), glm::vec3(3, 3, 0));
    EXPECT_NE(log.str().find("ScalePop"), std::string::npos);
}

TEST_F(AnimatorTest, MissingTargetsAreSkippedAndTheDefaultStatePlaysOnEnable) {
    // The track without a target comes first on purpose of the check: if it ended the loop over
    // the tracks, the position track behind it would not be applied.
    animator_->states.Edit().push_back(State("Partial",
                                             {Track(AnimatedProperty::LocalScale, {{0.f, {3, 3, 3}}}, "Gone"),
                                              Track(AnimatedProperty::LocalPosition, {{0.f, {1, 2, 3}}})}));
    EXPECT_TRUE(animator_->Play("Partial"));
    EXPECT_EQ(root_->transform().localPosition(), glm::vec3(1, 2, 3));

    // The default state is set while the object is active and has no effect until the object is
    // switched off and on. The position then changes from (1, 2, 3) to the first key of "MoveUp".
    animator_->defaultState = "MoveUp";
    root_->SetActive(false);
    root_->SetActive(true);
    EXPECT_TRUE(animator_->isPlaying());
    EXPECT_EQ(animator_->currentState()->name, "MoveUp");
    EXPECT_EQ(root_->transform().localPosition(), glm::vec3(0.f));

    // A target destroyed while the state plays is left alone.
    scene().Destroy(*icon_);
    // The scale track has lost its object, and icon_ must not be used from here on. The position
    // track carries on: x is half of 2 after half a second.
    StepSeconds(0.5);
    EXPECT_NEAR(root_->transform().localPosition().x, 1.f, 1e-3f);
}

TEST_F(AnimatorTest, UnscaledAnimatorsIgnoreTheTimeScale) {
    animator_->unscaledTime = true;
    // The time scale is static and outlives this test, so it is set back to 1 below, before the
    // check.
    Time::SetTimeScale(0.f);
    animator_->Play("MoveUp");
    // With a time scale of 0, scaled time would leave x at 0; x = 1 means that half of the
    // one-second state has played.
    StepFrames(30);
    Time::SetTimeScale(1.f);
    EXPECT_NEAR(root_->transform().localPosition().x, 1.f, 1e-3f);
}

} // namespace
