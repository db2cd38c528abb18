#pragma once
// SQLite's memory, from an arena of the store's own rather than the C heap: the blocks SQLite frees
// are kept on free lists by size class and handed out again, and new ones are cut from a region
// reserved once (its pages become resident only as they are used). So once a connection is open,
// a commit of the game's few keys makes no heap call: the page cache, the statements' registers
// and the journal's buffers all come back from the lists.
//
// Installed once per process before SQLite is first used (a static initialiser of this file does
// it at start-up, and every store asks again before it opens a file), for every connection.
// Single blocks larger than the biggest size class, and a region used up, fall back to the heap.
#include <cstddef>

namespace platform {

// Gives SQLite the arena. Later calls do nothing. False when SQLite was already started with
// another allocator (the arena cannot be installed then; SQLite keeps the C heap).
bool InstallSqliteMemory();

struct SqliteMemoryFigures {
    bool installed = false;
    std::size_t blocksInUse = 0; // blocks SQLite holds now
    std::size_t bytesCut = 0; // of the reserved regions, cut into blocks so far
    std::size_t heapCalls = 0; // times the arena itself went to the heap (regions, large blocks)
};
SqliteMemoryFigures SqliteMemory();

} // namespace platform
