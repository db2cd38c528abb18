#pragma once
// The running program: quitting, and what must happen before it ends.
#include <functional>

namespace platform {

class Application {
public:
    // Asks the frame loop to end after the current frame; the program then saves and exits.
    static void Quit(int exitCode = 0);
    static bool IsQuitting();
    static int ExitCode();
    static void ResetQuit();
    static bool isHeadless();
    static void SetHeadless(bool headless);
};

} // namespace platform
