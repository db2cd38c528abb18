#ifdef __EMSCRIPTEN__
// The JavaScript inside EM_JS and EM_ASM is not C++: the formatter would break it (=== into == =).
// clang-format off
#include "platform/loop/WebMainLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/loop/FileArrivals.h"

// Writes every persistent file system out, lets another tab become the saved data's writer, then
// tells the page the program has ended.
EM_JS(void, zintor_finish_page, (int exitCode), {
    var finish = function() {
        if (typeof Module.zintorReleaseStoreLock === 'function') Module.zintorReleaseStoreLock();
        Module.zintorReleaseStoreLock = null;
        if (typeof Module.onZintorExit === 'function') Module.onZintorExit(exitCode);
    };
    if (!Module.zintorSaving) return finish();
    try {
        FS.syncfs(false, function(err) {
            if (err) err("zintor: the saved data could not be written to the browser's storage");
            finish();
        });
    } catch (e) {
        finish();
    }
});

namespace platform {
namespace {

struct BrowserLoop {
    std::unique_ptr<Engine> engine;
    long maxFrames = -1;
    long frames = 0;
    bool done = false;
    bool busy = false;
};

void Step(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    if (loop->done) return;
    try {
        if (!Application::IsQuitting() && (loop->maxFrames < 0 || loop->frames < loop->maxFrames)) {
            loop->engine->Frame();
            // The page's start-up figure: when the first frame was drawn, since navigation began;
            // and then the page's own work that waited for it.
            if (loop->frames++ == 0)
                EM_ASM(Module.zintorFirstFrameAt = performance.now();
                       if (typeof Module.onZintorFirstFrame === 'function') Module.onZintorFirstFrame(););
            // Whether a run is on, for the page (which takes a new version only between runs).
            if (const bool busy = Application::IsBusy(); busy != loop->busy) {
                loop->busy = busy;
                EM_ASM({
                    Module.zintorBusy = $0 !== 0;
                    if (typeof Module.onZintorBusy === 'function') Module.onZintorBusy(Module.zintorBusy);
                }, busy ? 1 : 0);
            }
            // A WebGL canvas keeps its picture only until the browser shows it: the page may take
            // the last frame's now, in the same task that drew it.
            if (loop->frames == loop->maxFrames)
                EM_ASM(if (typeof Module.onZintorLastFrame === 'function') Module.onZintorLastFrame(););
            else return;
        }
    } catch (const std::exception& e) {
        Log::Error("the frame loop stopped: {}", e.what());
        if (!Application::IsQuitting()) Application::Quit(1);
    }
    loop->done = true;
    emscripten_cancel_main_loop();
    int code = Application::ExitCode();
    try {
        loop->engine->Shutdown();
    } catch (const std::exception& e) {
        Log::Error("shutting down failed: {}", e.what());
        code = code ? code : 1;
    }
    zintor_finish_page(code);
}

} // namespace

void RunInBrowser(std::unique_ptr<Engine> engine, long maxFrames, bool virtualClock) {
    // Lives as long as the page: the browser calls its frames from now on.
    auto* loop = new BrowserLoop{std::move(engine), maxFrames};
    // The page's own frame rate (0: animation frames), and back to the caller at once.
    emscripten_set_main_loop_arg(&Step, loop, 0, false);
    if (virtualClock) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

} // namespace platform

// For the page and its tests: the game clock and the frame count so far.
extern "C" EMSCRIPTEN_KEEPALIVE double zintor_game_time() { return platform::Time::timeD(); }
extern "C" EMSCRIPTEN_KEEPALIVE double zintor_frame_count() {
    return static_cast<double>(platform::Time::frameCount());
}
// For the page: it has written the files it fetched behind the main menu.
extern "C" EMSCRIPTEN_KEEPALIVE void zintor_files_arrived() { platform::NoteFilesArrived(); }

#endif
// clang-format on
