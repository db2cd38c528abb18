// The environment ctest gives every test: no real display and no real sound device. A run of the
// program by hand sets neither, and then there is nothing to check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

TEST(TestEnvironment, UnderCtestBothSdlDriversAreTheDummyOnes) {
    if (Env("SDL_VIDEODRIVER").empty() && Env("SDL_AUDIODRIVER").empty()) GTEST_SKIP() << "not run by ctest: no driver is set";
    EXPECT_EQ(Env("SDL_VIDEODRIVER"), "dummy");
    EXPECT_EQ(Env("SDL_AUDIODRIVER"), "dummy");
}

} // namespace
