// The command line: each bounded option takes the values at its bounds and refuses the nearest
// ones beyond, with a message naming the option, before anything runs.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/app/Options.h"

using platform::Options;

namespace {

struct Parsed {
    std::optional<int> exit;
    Options options;
    std::string said; // what the parser printed
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "zintor");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Parsed p;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    p.exit = platform::ParseOptions(static_cast<int>(args.size()), argv.data(), p.options);
    p.said = testing::internal::GetCapturedStdout();
    p.said += testing::internal::GetCapturedStderr();
    return p;
}

const std::string kThird = fmt::format("{:.17g}", 1.0 / 3.0);

TEST(Options, SizesAreTakenUpToTheirBoundOnEachSide) {
    struct Case {
        const char* size;
        int width, height; // 0: refused
    };
    const Case cases[] = {
        {"10x10", 10, 10},  {"8192x8192", 8192, 8192}, {"450x800", 450, 800}, {"100x8193", 0, 0}, {"8193x100", 0, 0},
        {"100x9000", 0, 0}, {"9000x100", 0, 0},        {"9x100", 0, 0},       {"100x9", 0, 0},    {"100", 0, 0},
        {"100x", 0, 0},     {"0100x100", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Parsed p = Parse({"--size", c.size});
        if (c.width == 0) {
            EXPECT_TRUE(p.exit.has_value());
            EXPECT_NE(p.exit.value_or(0), 0);
            EXPECT_NE(p.said.find("--size"), std::string::npos) << p.said;
            continue;
        }
        ASSERT_FALSE(p.exit.has_value()) << p.said;
        EXPECT_EQ(p.options.width, c.width);
        EXPECT_EQ(p.options.height, c.height);
    }
}

// Beyond a third of a second the loop's cap on a long frame would give a headless run less game
// time than frames x dt without a word: such a frame time is refused.
TEST(Options, AFrameTimeIsTakenFromATenthOfAMillisecondToAThirdOfASecond) {
    struct Case {
        std::string dt;
        bool taken;
    };
    const Case cases[] = {
        {"0.0001", true}, {kThird, true}, {"0.25", true},   {"0.00009", false}, {"0.34", false}, {"0.5", false},
        {"1.0", false},   {"0", false},   {"-0.01", false}, {"nan", false},     {"inf", false},  {"0.1s", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        const Parsed p = Parse({"--headless", "--dt", c.dt});
        if (!c.taken) {
            EXPECT_TRUE(p.exit.has_value());
            EXPECT_NE(p.exit.value_or(0), 0);
            EXPECT_NE(p.said.find("--dt"), std::string::npos) << p.said;
            continue;
        }
        ASSERT_FALSE(p.exit.has_value()) << p.said;
        EXPECT_DOUBLE_EQ(p.options.dt, std::stod(c.dt));
    }
}

} // namespace
