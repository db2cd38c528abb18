#ifdef __EMSCRIPTEN__
// The browser back end of the start-up marks: the page's performance timeline.
// The JavaScript inside EM_JS and EM_ASM is not C++: the formatter would break it (=== into == =).
// clang-format off
#include <emscripten.h>

#include "platform/loop/StartupMarks.h"

EM_JS(void, zintor_mark_startup, (const char* phase), {
    var name = UTF8ToString(phase);
    (Module.zintorMarks = Module.zintorMarks || []).push([name, performance.now()]);
    try { performance.mark('zintor:' + name); } catch (e) {}
});

namespace platform {

void MarkStartup(const char* phase) { zintor_mark_startup(phase); }

} // namespace platform
#endif
// clang-format on
