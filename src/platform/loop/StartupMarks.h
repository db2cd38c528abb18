#pragma once
// Marks on the way to the first frame and just after it, for the page's start-up figures: in a
// browser each is a performance mark "zintor:<phase>" and an entry [phase, milliseconds since
// navigation] of Module.zintorMarks; on the desktop a mark costs nothing and records nothing.
namespace platform {

void MarkStartup(const char* phase);

} // namespace platform
