/*
 * Keeps one program-wide count that NoteFilesArrived raises and FilesArrived reads.
 */
#include "platform/loop/FileArrivals.h"

namespace platform {
namespace {
std::uint64_t g_arrivals = 0;
} // namespace

void NoteFilesArrived() { ++g_arrivals; }
std::uint64_t FilesArrived() { return g_arrivals; }

} // namespace platform
