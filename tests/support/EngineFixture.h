#pragma once
// The smallest world a test needs: an engine on a virtual clock with a fresh scene. Tests add the
// subsystems they need (physics, scripted input, offscreen renderer, audio) themselves.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/loop/Engine.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
protected:
    explicit EngineTest(double frameStep = 1.0 / 60.0) : frameStep_(frameStep) {}

    void SetUp() override {
        platform::Random::InitState(1);
        engine_ = std::make_unique<platform::Engine>(std::make_unique<platform::VirtualClock>(frameStep_));
    }
    void TearDown() override { engine_.reset(); }

    platform::Engine& engine() { return *engine_; }
    platform::Scene& scene() { return engine_->scene(); }

    void StepFrames(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->Frame();
    }
    // Runs frames until at least `count` more physics steps have run.
    void StepPhysics(int count = 1) {
        const auto target = platform::Time::physicsStepCount() + static_cast<std::uint64_t>(count);
        while (platform::Time::physicsStepCount() < target) engine_->Frame();
    }
    // Runs frames until `seconds` of scaled time have passed.
    void StepSeconds(double seconds) {
        const double target = platform::Time::timeD() + seconds - 1e-9;
        while (platform::Time::timeD() < target) engine_->Frame();
    }
    void SetFrameStep(double step) {
        static_cast<platform::VirtualClock&>(engine_->clock()).SetStep(step);
        frameStep_ = step;
    }

private:
    double frameStep_;
    std::unique_ptr<platform::Engine> engine_;
};

} // namespace testing_support
