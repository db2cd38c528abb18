#pragma once
// Files that were still on their way when the program started: the browser page fetches some of
// the assets behind its main menu and writes them over the stand-ins it started with, then says
// so (WebMainLoop's zintor_files_arrived), and the assets that wait for theirs look again. On the
// desktop every file is there from the start and nothing is ever said.
#include <cstdint>

namespace platform {

void NoteFilesArrived();
// How often files were said to have arrived, for as long as the program runs.
std::uint64_t FilesArrived();

} // namespace platform
