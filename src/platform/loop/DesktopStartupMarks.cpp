// The desktop back end of the start-up marks: nothing is recorded.
#ifndef __EMSCRIPTEN__
#include "platform/loop/StartupMarks.h"

namespace platform {

void MarkStartup(const char*) {}

} // namespace platform
#endif
