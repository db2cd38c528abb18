#pragma once
// Saved data in a browser page: the data folder is the page's persistent storage (IndexedDB,
// mounted by the page before the program starts). After each frame whose commit changed the store
// file, the folder is written out to the browser. Only in the WebAssembly build.
#ifdef __EMSCRIPTEN__
#include <filesystem>

#include "platform/loop/Subsystem.h"

namespace platform {

class IdbfsSync final : public Subsystem {
public:
    // Added after the store, so its FrameEnd follows the store's commit.
    explicit IdbfsSync(const std::filesystem::path& dataDir);
    const char* name() const override { return "browser storage"; }
    void FrameEnd(Scene&) override;

private:
    struct Stamp {
        long long mtime = -1;
        long long size = -1;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const char* path);
    char db_[512]{};
    char wal_[512]{};
    Stamp dbStamp_, walStamp_;
};

} // namespace platform
#endif
