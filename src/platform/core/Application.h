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
    // Something the run was asked to produce failed (an output file, the last save): the program
    // goes on, and ends with `exitCode` (the first failure reported wins over any later quit).
    static void ReportFailure(int exitCode = 1);
    static void ResetQuit();
    // The player is in the middle of something (a run) that the program's host must not break
    // into: a web page takes a new version of the game only while the game is not busy.
    static void SetBusy(bool busy);
    static bool IsBusy();
};

} // namespace platform
