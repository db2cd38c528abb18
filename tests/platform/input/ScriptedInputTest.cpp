// The scripted back end: the same Input, frame by frame, as real SDL events would give.
#include "platform/input/ScriptedInput.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "InputFixture.h"
#include "platform/input/SdlInput.h"
#include "platform/loop/Engine.h"
#include "platform/window/EventPump.h"
#include "support/EngineFixture.h"

using namespace platform;
using namespace input_test;

namespace {

// One thing a person does, said both ways.
struct Op {
    // The kinds share their names with some of the helper functions below: Op::Press is the kind,
    // Press() builds an op of that kind.
    enum Kind { Press, Move, Release, TouchDown, TouchMove, TouchUp, KeyDown, KeyUp } kind;
    // Tells fingers apart; the mouse and key ops leave it at 0.
    int id = 0;
    // In screen pixels with y counted upwards from the bottom. Release and TouchUp leave it unset.
    glm::vec2 at{0.f};
    // The SDL run sends this code and the scripted run sends the name below, so the two have to
    // mean the same key or the recordings differ.
    SDL_Keycode sym = SDLK_UNKNOWN;
    const char* name = "";
};
using Script = std::vector<std::vector<Op>>; // the ops of each frame

Op Press(glm::vec2 p) { return {Op::Press, 0, p}; }
Op Move(glm::vec2 p) { return {Op::Move, 0, p}; }
Op Release() { return {Op::Release}; }
Op TDown(int id, glm::vec2 p) { return {Op::TouchDown, id, p}; }
Op TMove(int id, glm::vec2 p) { return {Op::TouchMove, id, p}; }
Op TUp(int id) { return {Op::TouchUp, id}; }
Op KDown(SDL_Keycode sym, const char* name) { return {Op::KeyDown, 0, {}, sym, name}; }
Op KUp(SDL_Keycode sym, const char* name) { return {Op::KeyUp, 0, {}, sym, name}; }

// Screen points on a 45 x 80 pixel grid normalise exactly, so both ways give the same floats.
std::vector<Snapshot> Record(bool viaSdl, const Script& script) {
    // Each recording gets an engine of its own, on a virtual clock with frames of 1/60 second, so
    // the two runs are stepped alike.
    Engine engine(std::make_unique<VirtualClock>(1.0 / 60.0));
    Screen::SetSize(720, 1280);
    // SDL's event queue is shared by the whole process; events left by an earlier test would
    // otherwise turn up in this recording.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Stays null in the SDL run, where the branch that uses it is not entered. The engine owns the
    // object.
    ScriptedInput* scripted = nullptr;
    if (viaSdl) {
        // The pump comes first because SdlInput is constructed with a reference to it.
        auto& pump = static_cast<EventPump&>(engine.AddSubsystem(std::make_unique<EventPump>()));
        engine.AddSubsystem(std::make_unique<SdlInput>(pump));
    } else scripted = static_cast<ScriptedInput*>(&engine.AddSubsystem(std::make_unique<ScriptedInput>()));

    // SDL's release and finger-up events carry a position, but the ops for them do not. The last
    // position of the pointer and of each finger is remembered here to fill it in.
    glm::vec2 pointer{0.f};
    std::vector<std::pair<int, glm::vec2>> fingers;
    // Finds the finger or adds it at (0, 0). Adding can move the vector's items, so the returned
    // reference is only good until the next new finger.
    auto fingerAt = [&](int id) -> glm::vec2& {
        for (auto& f : fingers)
            if (f.first == id) return f.second;
        fingers.emplace_back(id, glm::vec2(0.f));
        return fingers.back().second;
    };
    // SDL gives finger positions as fractions with y counted downwards. (90, 80) becomes (0.125,
    // 0.9375); steps of 45 and 80 pixels are sixteenths of the screen, which floats hold exactly.
    auto normalized = [](glm::vec2 s) { return glm::vec2(s.x / 720.f, (1280.f - s.y) / 1280.f); };

    std::vector<Snapshot> out;
    Script frames = script;
    // The extra frames show whether both back ends also agree on how releases and ended touches
    // fade out after the last op.
    frames.resize(frames.size() + 3); // and a few quiet frames after
    for (const auto& ops : frames) {
        for (const Op& op : ops) {
            if (!viaSdl) {
                switch (op.kind) {
                case Op::Press: scripted->PressAt(op.at); break;
                case Op::Move: scripted->MoveTo(op.at); break;
                case Op::Release: scripted->Release(); break;
                case Op::TouchDown: scripted->TouchBegin(op.id, op.at); break;
                case Op::TouchMove: scripted->TouchMove(op.id, op.at); break;
                case Op::TouchUp: scripted->TouchEnd(op.id); break;
                case Op::KeyDown: scripted->KeyDown(op.name); break;
                case Op::KeyUp: scripted->KeyUp(op.name); break;
                }
                continue;
            }
            switch (op.kind) {
            case Op::Press:
                pointer = op.at;
                PushMouseButton(true, WindowPoint(op.at));
                break;
            case Op::Move:
                pointer = op.at;
                PushMouseMotion(WindowPoint(op.at));
                break;
            case Op::Release: PushMouseButton(false, WindowPoint(pointer)); break;
            case Op::TouchDown:
                fingerAt(op.id) = op.at;
                PushFinger(SDL_FINGERDOWN, op.id, normalized(op.at));
                break;
            case Op::TouchMove:
                fingerAt(op.id) = op.at;
                PushFinger(SDL_FINGERMOTION, op.id, normalized(op.at));
                break;
            case Op::TouchUp: PushFinger(SDL_FINGERUP, op.id, normalized(fingerAt(op.id))); break;
            case Op::KeyDown: PushKey(true, op.sym); break;
            case Op::KeyUp: PushKey(false, op.sym); break;
            }
        }
        // All ops of a frame are handed over before it runs and the snapshot is taken after it, so
        // several ops in one frame reach the back end together.
        engine.Frame();
        out.push_back(Snapshot::Take());
    }
    return out;
}

struct Scenario {
    const char* label;
    Script script;
};

class BothBackEnds : public testing::TestWithParam<Scenario> {
protected:
    // Runs once before the first scenario, as the SDL recordings need SDL started.
    static void SetUpTestSuite() { StartSdl(); }
};

// The lengths are asserted first because the loop indexes both recordings by the same frame
// number.
TEST_P(BothBackEnds, GiveTheSameInputEveryFrame) {
    const auto sdl = Record(true, GetParam().script);
    const auto scripted = Record(false, GetParam().script);
    ASSERT_EQ(sdl.size(), scripted.size());
    for (std::size_t f = 0; f < sdl.size(); ++f) EXPECT_EQ(sdl[f], scripted[f]) << "frame " << f;
}

// Each inner list is one frame, and an empty one is a frame with no ops. The scenarios include a
// press and release within one frame, a finger that lifts and lands again under the same id in one
// frame, and mouse and touch used at once.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, BothBackEnds,
    testing::Values(
        Scenario{"PressDragRelease",
                 {{Press({90, 160})}, {Move({135, 240})}, {Release()}, {}, {Press({45, 80}), Release()}, {}, {Move({0, 0})}}},
        Scenario{"Touches",
                 {{TDown(1, {360, 640})},
                  {TMove(1, {405, 720}), TDown(2, {90, 80})},
                  {TUp(1)},
                  {TUp(2), TDown(3, {180, 160})},
                  {},
                  {TUp(3)},
                  {TDown(4, {45, 1200}), TUp(4), TDown(4, {90, 1200})},
                  {},
                  {TUp(4)}}},
        Scenario{"Keys",
                 {{KDown(SDLK_ESCAPE, "escape")},
                  {KDown(SDLK_a, "a")},
                  {KUp(SDLK_ESCAPE, "escape"), KDown(SDLK_SPACE, "space"), KUp(SDLK_SPACE, "space")},
                  {KDown(SDLK_AC_BACK, "AC Back")},
                  {KUp(SDLK_AC_BACK, "AC Back"), KUp(SDLK_a, "a")}}},
        Scenario{"MouseAndTouchTogether", {{Press({90, 160}), TDown(9, {450, 400})}, {Release(), TMove(9, {495, 480})}, {TUp(9)}}}),
    [](const testing::TestParamInfo<Scenario>& i) { return std::string(i.param.label); });

class ScriptedInputTest : public testing_support::EngineTest {
protected:
    // The base SetUp has to come first, as engine() is used right after it.
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(720, 1280);
        input_ = static_cast<ScriptedInput*>(&engine().AddSubsystem(std::make_unique<ScriptedInput>()));
    }
    ScriptedInput& input() { return *input_; }

private:
    // Not owned: the engine holds the subsystem, so this is usable only while that engine lives.
    ScriptedInput* input_ = nullptr;
};

// One call to Tap spreads over two frames: down in the first, up in the second. The third frame
// shows that the up flag lasts a single frame and that nothing is left in the queue.
TEST_F(ScriptedInputTest, ATapIsHeldForOneFrameAndReleasedTheNext) {
    input().Tap({100, 200});
    EXPECT_FALSE(Input::MouseButton(0)); // nothing happens before the next frame
    StepFrames(1);
    EXPECT_TRUE(Input::MouseButton(0));
    EXPECT_TRUE(Input::MouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(100, 200));
    StepFrames(1);
    EXPECT_FALSE(Input::MouseButton(0));
    EXPECT_TRUE(Input::MouseButtonUp(0));
    StepFrames(1);
    EXPECT_FALSE(Input::MouseButtonUp(0));
    EXPECT_TRUE(input().idle());
}

// The delay counts frames to be let pass, so 2 means the third frame from now and 3 the fourth.
// The key is scheduled as "Escape" and read as "escape": the case of the name does not matter
// here.
TEST_F(ScriptedInputTest, ScheduledActionsWaitTheirFrames) {
    InputAction press;
    press.kind = InputAction::Kind::MouseDown;
    press.position = {5, 5};
    input().Schedule(2, press);
    input().Schedule(3, InputAction::Key(InputAction::Kind::KeyDown, "Escape"));
    StepFrames(2);
    EXPECT_FALSE(Input::MouseButton(0));
    StepFrames(1);
    EXPECT_TRUE(Input::MouseButtonDown(0));
    EXPECT_FALSE(Input::Key("escape"));
    StepFrames(1);
    EXPECT_TRUE(Input::KeyDown("escape"));
    EXPECT_TRUE(input().idle());
}

// The cancel arrives in the same frame as the begin but is held back to the next, so game code
// sees Began, then Canceled, then no touch. The touch also drives mouse button 0 through the same
// steps.
TEST_F(ScriptedInputTest, ATouchThatEndsInItsFirstFrameStillBegins) {
    input().TouchBegin(3, {10, 20});
    input().TouchCancel(3);
    StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Began);
    EXPECT_TRUE(Input::MouseButtonDown(0));
    StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::MouseButtonUp(0));
    StepFrames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
}

// Covers positions that are not finite, button numbers outside the range, unusable key names and a
// negative delay. Each is refused at the call itself, so idle() still holds afterwards and the
// next frame has nothing to carry out.
TEST_F(ScriptedInputTest, BadActionsAreRefusedAndNothingIsQueued) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(input().PressAt({nan, 0}), std::invalid_argument);
    EXPECT_THROW(input().PressAt({0, 0}, 3), std::invalid_argument);
    EXPECT_THROW(input().Release(-1), std::invalid_argument);
    EXPECT_THROW(input().TouchBegin(0, {0, std::numeric_limits<float>::infinity()}), std::invalid_argument);
    EXPECT_THROW(input().KeyDown(""), std::invalid_argument);
    EXPECT_THROW(input().KeyDown(std::string(40, 'k')), std::invalid_argument);
    EXPECT_THROW(input().Schedule(-1, InputAction{}), std::invalid_argument);
    EXPECT_TRUE(input().idle());
    StepFrames(1);
    EXPECT_FALSE(Input::MouseButton(0));
}

// Both back ends feed one Input: the tap comes from the script and the key from SDL, and each must
// survive the other's work in the same frame.
TEST_F(ScriptedInputTest, WorksBesideTheSdlBackEndInEitherOrder) {
    // This fixture does not start SDL by itself, unlike the suite above.
    StartSdl();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // pumps after the scripted one
    auto& pump = static_cast<EventPump&>(engine().AddSubsystem(std::make_unique<EventPump>()));
    engine().AddSubsystem(std::make_unique<SdlInput>(pump));
    input().Tap({50, 60});
    PushKey(true, SDLK_ESCAPE);
    StepFrames(1);
    EXPECT_TRUE(Input::MouseButtonDown(0)); // not cleared by the second back end's pump
    EXPECT_TRUE(Input::KeyDown("escape"));
    StepFrames(1);
    EXPECT_TRUE(Input::MouseButtonUp(0));
    // The key was not released, so it stays held while its down flag, which lasts one frame, is
    // gone. The scripted release in this frame leaves it alone.
    EXPECT_TRUE(Input::Key("escape"));
    EXPECT_FALSE(Input::KeyDown("escape"));
}

} // namespace
