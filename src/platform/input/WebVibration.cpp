// The browser back end of Vibration: navigator.vibrate, where the browser has it (phones).
#ifdef __EMSCRIPTEN__
// The JavaScript inside EM_JS and EM_ASM is not C++: the formatter would break it (=== into == =).
// clang-format off
#include <emscripten.h>

#include "platform/input/Vibration.h"

EM_JS(int, zintor_can_vibrate, (), { return typeof navigator.vibrate === 'function' ? 1 : 0; });

EM_JS(void, zintor_vibrate, (const int* pattern, int count), {
    var list = [];
    for (var i = 0; i < count; ++i) list.push(HEAP32[(pattern >> 2) + i]);
    try { navigator.vibrate(list.length === 1 ? list[0] : list); } catch (e) {}
});

namespace platform {

bool BuildCanVibrate() {
    static const bool can = zintor_can_vibrate() != 0;
    return can;
}

void BuildVibrate(std::span<const int> pattern) { zintor_vibrate(pattern.data(), static_cast<int>(pattern.size())); }

} // namespace platform
#endif
// clang-format on
