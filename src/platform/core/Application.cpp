#include "platform/core/Application.h"

namespace platform {
namespace {
bool g_quit = false;
int g_exitCode = 0;
int g_failure = 0;
bool g_headless = true;
} // namespace

void Application::Quit(int exitCode) {
    g_quit = true;
    g_exitCode = exitCode;
}
void Application::ReportFailure(int exitCode) {
    if (g_failure == 0) g_failure = exitCode != 0 ? exitCode : 1;
}
bool Application::IsQuitting() { return g_quit; }
int Application::ExitCode() { return g_failure != 0 ? g_failure : g_exitCode; }
void Application::ResetQuit() {
    g_quit = false;
    g_exitCode = 0;
    g_failure = 0;
}
bool Application::isHeadless() { return g_headless; }
void Application::SetHeadless(bool headless) { g_headless = headless; }

} // namespace platform
