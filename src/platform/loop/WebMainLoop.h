#pragma once
// The frame loop in a browser page: the page's animation frames drive Engine::Frame, with the same
// phases and clocks as the desktop loop. Only in the WebAssembly build.
#ifdef __EMSCRIPTEN__
#include <memory>

#include "platform/loop/Engine.h"

namespace platform {

// Takes the engine over and returns at once; the browser calls the frames from now on. After
// `maxFrames` frames (when >= 0) or Application::Quit, the engine shuts down, the page's saved
// data is written out and the page hears of the end (Module.onZintorExit(exitCode), if set).
// On a virtual clock the frames follow each other as fast as the page allows, as headless runs do
// on the desktop; otherwise one frame per animation frame of the page.
void RunInBrowser(std::unique_ptr<Engine> engine, long maxFrames, bool virtualClock);

} // namespace platform
#endif
