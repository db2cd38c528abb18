#include "platform/core/Application.h"

#include "platform/core/EngineContext.h"

namespace platform {
namespace {
// Whether the program runs without a window is the process's, set once from the command line;
// a quit request belongs to the engine run.
bool g_headless = true;
} // namespace

void Application::Quit(int exitCode) {
    EngineContext::Current().quitRequested = true;
    EngineContext::Current().exitCode = exitCode;
}
bool Application::IsQuitting() { return EngineContext::Current().quitRequested; }
int Application::ExitCode() { return EngineContext::Current().exitCode; }
void Application::ResetQuit() {
    EngineContext::Current().quitRequested = false;
    EngineContext::Current().exitCode = 0;
}
bool Application::isHeadless() { return g_headless; }
void Application::SetHeadless(bool headless) { g_headless = headless; }

} // namespace platform
