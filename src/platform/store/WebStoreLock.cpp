#ifdef __EMSCRIPTEN__
// The browser back end of StoreLock: one tab of the page writes the saved data at a time. Before
// the program starts, the page asks the browser for the lock "zintor-save" without waiting
// (navigator.locks, see web/shell.html) and keeps it while this tab plays; a tab that finds it
// taken plays without saving. The browser lets go of the lock when the tab closes or crashes, and
// the page when its program has ended and its last save is written out (see WebMainLoop), so the
// next tab opened becomes the writer and finds everything this one saved.
// The JavaScript inside EM_JS and EM_ASM is not C++: the formatter would break it (=== into == =).
// clang-format off
#include <emscripten.h>

#include "platform/store/detail/StoreLock.h"

// 0: this tab holds the lock, 1: another tab does, 2: the browser has no locks to ask.
EM_JS(int, zintor_store_lock_state, (), {
    var s = Module.zintorStoreLock;
    return s === 'held' ? 0 : s === 'taken' ? 1 : 2;
});

namespace platform {
namespace {

class PageStoreLock final : public StoreLock {
public:
    PageStoreLock() {
        switch (zintor_store_lock_state()) {
        case 0: break;
        case 1:
            state_ = State::TakenByOther;
            reason_ = "another tab of the game is open";
            break;
        default:
            // Nothing to ask: this browser cannot tell tabs apart, and the page saves as it used to.
            break;
        }
    }
    State state() const override { return state_; }
    const std::string& reason() const override { return reason_; }

private:
    State state_ = State::Held;
    std::string reason_;
};

} // namespace

std::unique_ptr<StoreLock> TakeStoreLock(const std::filesystem::path&) { return std::make_unique<PageStoreLock>(); }

} // namespace platform
#endif
// clang-format on
