#pragma once
// The --autoplay player. It watches the game the way a player watches the screen and acts only
// through the scripted input, the way a player's fingers would:
// - on the main menu and at the end of a run it presses the button that begins a run (found by
//   what its click is bound to, pressed at its place on the screen);
// - during a run it taps the play field, away from every button, to swing the saw. Before each
//   tap it looks ahead: for every moment it could still tap on the saw's way out (before the saw
//   would reach the edge), it runs the saw's own motion step frame by frame, and the column at
//   its shared speed, through the swing and the next pass through the column; it taps at the
//   first moment whose pass cuts wood and keeps the saw's inner circle well clear of steel,
//   preferring a pass that grazes steel with the outer circle only (a near miss) when one exists.
// Like a player who has had enough, it ends each run after a while (two minutes by default), in
// turn by letting the saw run into the edge (then retry on the end panel) and by going home with
// the back button (then play on the main menu): every run ends, so its progress is saved, and a
// demo shows the whole game.
// It reads only the game's state and the engine's clocks, never the wall clock or a random
// source, so a run with the same seed plays the same game. Steady frames allocate nothing.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "gameplay/SawMoveAndRotate.h"
#include "platform/core/Object.h"
#include "platform/loop/Subsystem.h"

namespace platform {
class Scene;
class SceneObject;
class ScriptedInput;
class UIButton;
} // namespace platform
class Saw;
class SawMoveAndRotate;
class StickSpawner;

class AutoplayBot final : public platform::Subsystem {
public:
    explicit AutoplayBot(platform::ScriptedInput& input);

    const char* name() const override { return "autoplay"; }
    // Looks at the finished frame and queues what the fingers do in the next one.
    void FrameEnd(platform::Scene& scene) override;

    // Go for near misses when a safe one is on offer (on by default).
    void SetSeekNearMisses(bool on) { seekNearMisses_ = on; }
    // Seconds of scaled time after which a run is ended (0: never).
    void SetRunLength(float seconds) { runLength_ = seconds; }

    struct Stats {
        int runsBegun = 0; // presses of the begin button
        int swings = 0; // taps on the play field
        int forcedSwings = 0; // taps with no safe pass on offer
        int replans = 0; // looks ahead made
        int runsEnded = 0; // runs the bot chose to end
    };
    const Stats& stats() const { return stats_; }

    // How far ahead the bot looks, in frames.
    static constexpr int kHorizon = 480;

private:
    // A block of the column as it stands now (world box) and what it is made of.
    struct BlockView {
        glm::vec2 center{0.f};
        glm::vec2 half{0.f};
        bool steel = false;
        bool fresh = false; // wood that has not been cut: a pass through it scores
    };
    // What one possible tap would lead to.
    struct Outlook {
        int delay = 0; // frames to wait before pressing
        bool feasible = false; // the swing happens before the saw reaches the edge
        float clearance = 0.f; // closest approach of steel to the inner circle (world units)
        float graze = 1e9f; // closest approach of steel to the saw's centre at a physics step
        int cuts = 0; // fresh wooden blocks the outer circle meets at physics steps
        int tier = -1; // how much the bot likes it (higher is better)
    };

    void PlayMenus(platform::Scene& scene);
    void PlayRun(platform::Scene& scene, Saw& saw);
    void FindButtons(platform::Scene& scene);
    // Presses the first of these buttons that a finger could press now.
    bool PressButton(platform::Scene& scene, const std::vector<platform::Ref<platform::UIButton>>& buttons);
    void EndRun(platform::Scene& scene, bool standing);
    glm::vec2 FieldTapPoint(platform::Scene& scene);

    // Reads the column and the clocks and fills the frame tables; false when there is no column.
    bool LookAtWorld(Saw& saw, SawMoveAndRotate& motion, StickSpawner& spawner);
    // The frame in which a press made after `delay` frames swings the saw (past kHorizon: none).
    int SwingFrame(int delay) const;
    Outlook Evaluate(int delay, SawMoveAndRotate& motion) const;
    void Rate(Outlook& o) const;
    // Steel and wood met by the saw standing at (x, its track height) after `frame` frames.
    void CheckState(int frame, float x, float y, bool physicsSees, Outlook& o, std::uint64_t& cutMask) const;

    platform::ScriptedInput* input_;
    Stats stats_;
    bool seekNearMisses_ = true;

    // The fingers.
    bool holding_ = false; // a swing press is held until the pointer tracker has seen it
    int heldFrames_ = 0;
    bool releasing_ = false; // let go; waiting for the tracker to see the release
    int buttonCooldown_ = 0; // frames to wait after a button press
    std::uint64_t stageSerial_ = 0;

    // The buttons that begin a run (main menu, end of run) and that go home (the run's back
    // button, end of run), found once.
    std::vector<platform::Ref<platform::UIButton>> beginButtons_;
    std::vector<platform::Ref<platform::UIButton>> homeButtons_;
    bool buttonsFound_ = false;

    // The run being played.
    platform::Ref<Saw> saw_;
    int standingFrames_ = 0;
    float runLength_ = 120.f;
    double runStart_ = 0.0;
    int runsSeen_ = 0;
    bool ending_ = false; // this run is being ended

    // The plan: press at the end of frame planFrame_ (absolute frame count), made while the saw
    // stood at planX_[0] at the end of frame planMadeAt_; kept while the saw follows planX_.
    bool planned_ = false;
    std::uint64_t planMadeAt_ = 0;
    std::uint64_t planFrame_ = 0;
    int planTier_ = -1;
    double planDelta_ = 0.0;
    platform::Ref<platform::SceneObject> planBlock_; // a block of the column, to see it falls as foreseen
    float planBlockY_ = 0.f;

    // What the look ahead works from (refreshed at each plan).
    std::vector<BlockView> blocks_;
    float columnMinX_ = 0.f, columnMaxX_ = 0.f, columnTop_ = 0.f;
    bool haveColumn_ = false;
    float outerRadius_ = 0.5f, innerRadius_ = 0.4f;
    glm::vec2 circleOffset_{0.f};
    float halfWidth_ = 1.f;
    float moveX_ = 0.f, newMoveX_ = 0.f, boost_ = 0.f, storedDelta_ = 0.f;
    SawMoveAndRotate::Track track_;
    std::array<float, kHorizon + 1> frameDelta_{}; // each future frame's time step
    std::array<int, kHorizon + 1> frameSteps_{}; // its physics steps
    std::array<float, kHorizon + 1> columnDrop_{}; // how far the column has fallen by its end
    std::array<float, kHorizon + 1> outwardX_{}; // the saw's x at its end without a swing
    // Along that way, what it meets up to each frame, and the first frame at its edge.
    std::array<float, kHorizon + 1> outwardClearance_{};
    std::array<float, kHorizon + 1> outwardGraze_{};
    std::array<std::uint64_t, kHorizon + 1> outwardCuts_{};
    int outwardEdge_ = kHorizon + 1;
};
