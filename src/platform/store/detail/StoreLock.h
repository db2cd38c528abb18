#pragma once
// One writer per data folder. The copy of the game that takes a folder's lock saves into it; a
// copy that finds the lock taken plays without saving, so two copies never write their own
// counters over each other's.
//
// The lock is advisory and belongs to the running program: it goes away with the StoreLock, or
// with the program however it ends (a killed copy does not leave the folder locked). On the
// desktop it is an flock(2) on <data dir>/prefs.lock; a build for another platform supplies its
// own TakeStoreLock with the same rule.
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class StoreLock {
public:
    enum class State {
        Held, // this copy is the folder's writer
        TakenByOther, // another copy is using the folder
        Unavailable, // no lock can be made here (the folder cannot be written)
    };

    virtual ~StoreLock() = default;
    virtual State state() const = 0;
    // Why the lock is not held ("" when it is).
    virtual const std::string& reason() const = 0;
    bool held() const { return state() == State::Held; }
};

// Tries, without waiting, to become the writer of `dataDir` (which must exist).
std::unique_ptr<StoreLock> TakeStoreLock(const std::filesystem::path& dataDir);

} // namespace platform
