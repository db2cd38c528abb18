// A value the program cannot take, whatever is wrong with it (not a number, out of range, not
// finite), is refused before the run with a message naming the option, and one exit status.
#include <gtest/gtest.h>

#include <string>

#include "ProgramProcess.h"
#include "support/TempDir.h"

TEST(RefusedOption, EveryRefusalExits105NamingTheOption) {
    struct Case {
        const char* option;
        const char* value;
    };
    const Case cases[] = {{"--seed", "abc"}, {"--seed", "1.5"}, {"--dt", "nan"}, {"--frames", "-1"}, {"--size", "5x5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        TempDir dir;
        const int code = e2e::RunProgram(
            {"--headless", "--frames", "1", "--audio", "none", "--data-dir", (dir / "data").string(), c.option, c.value},
            dir / "log.txt");
        const std::string log = e2e::ReadLog(dir / "log.txt");
        EXPECT_EQ(code, 105) << log;
        EXPECT_NE(log.find(c.option), std::string::npos) << log;
    }
}
