/*
 * Keeps the quit request, the exit codes and the busy flag in the current EngineContext; Quit only
 * sets flags there, for others to poll.
 */
#include "platform/core/Application.h"

#include "platform/core/EngineContext.h"

namespace platform {
void Application::Quit(int exitCode) {
    EngineContext::Current().quitRequested = true;
    EngineContext::Current().exitCode = exitCode;
}
void Application::ReportFailure(int exitCode) {
    auto& c = EngineContext::Current();
    // A code of 0 becomes 1, because 0 in `failure` means that nothing failed.
    if (c.failure == 0) c.failure = exitCode != 0 ? exitCode : 1;
}
bool Application::IsQuitting() { return EngineContext::Current().quitRequested; }
int Application::ExitCode() {
    const auto& c = EngineContext::Current();
    // After ReportFailure(3), even Quit(0) ends with 3.
    return c.failure != 0 ? c.failure : c.exitCode;
}
void Application::ResetQuit() {
    auto& c = EngineContext::Current();
    c.quitRequested = false;
    c.exitCode = 0;
    c.failure = 0;
}
void Application::SetBusy(bool busy) { EngineContext::Current().busy = busy; }
bool Application::IsBusy() { return EngineContext::Current().busy; }

} // namespace platform
