// The master bus's limiter: untouched below the knee, smooth and rising above it, never at the
// ceiling however loud the mix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/audio/MasterBus.h"

using platform::MasterBus;

TEST(MasterBusTest, BelowTheKneeTheMixPassesUntouched) {
    for (float v : {0.f, 0.1f, -0.3f, 0.5f, MasterBus::kKnee, -MasterBus::kKnee}) EXPECT_EQ(MasterBus::Limit(v), v) << v;
}

TEST(MasterBusTest, AboveTheKneeLoudnessStillRisesButNeverReachesTheCeiling) {
    float last = MasterBus::Limit(MasterBus::kKnee);
    for (float v = MasterBus::kKnee + 0.01f; v < 64.f; v *= 1.05f) {
        const float y = MasterBus::Limit(v);
        EXPECT_LT(y, MasterBus::kCeiling) << v;
        EXPECT_GE(y, last) << v;
        EXPECT_EQ(MasterBus::Limit(-v), -y) << "symmetric at " << v;
        last = y;
    }
    EXPECT_LT(MasterBus::Limit(std::numeric_limits<float>::infinity()), MasterBus::kCeiling);
    EXPECT_EQ(MasterBus::Limit(std::numeric_limits<float>::quiet_NaN()), 0.f);
    // No corner at the knee: just above it the slope is still about 1.
    const float d = 1e-3f;
    EXPECT_NEAR((MasterBus::Limit(MasterBus::kKnee + d) - MasterBus::Limit(MasterBus::kKnee)) / d, 1.f, 0.02f);
}

TEST(MasterBusTest, ABufferIsLimitedInPlace) {
    std::vector<float> s = {0.2f, 3.f, -3.f, 0.9f};
    MasterBus::Limit(s);
    EXPECT_EQ(s[0], 0.2f);
    EXPECT_LT(s[1], MasterBus::kCeiling);
    EXPECT_EQ(s[2], -s[1]);
    EXPECT_GT(s[3], MasterBus::kKnee);
    EXPECT_LT(s[3], 0.9f);
    EXPECT_NEAR(MasterBus::HeadroomGain(), std::pow(10.f, -3.f / 20.f), 1e-6f);
}
