#ifdef __EMSCRIPTEN__
// The JavaScript inside EM_JS and EM_ASM is not C++: the formatter would break it (=== into == =).
// clang-format off
#include "platform/store/IdbfsSync.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/store/PreferenceStore.h"

// One write-out at a time; a change during one is written by another right after it.
EM_JS(void, zintor_idbfs_sync, (), {
    if (!Module.zintorSaving) return; // the page found no persistent storage: play without saving
    var s = Module.zintorSync;
    if (!s) {
        s = Module.zintorSync = {busy : false, again : false, failed : false};
        s.run = function() {
            if (s.busy) {
                // Three calls during one write-out still cause just one more run.
                s.again = true;
                return;
            }
            s.busy = true;
            // The false picks the direction: from memory to browser storage, not back.
            FS.syncfs(false, function(e) {
                s.busy = false;
                if (e && !s.failed) {
                    s.failed = true;
                    err("zintor: progress could not be written to the browser's storage; it lasts until the page closes");
                }
                if (s.again) {
                    s.again = false;
                    s.run();
                }
            });
        };
    }
    s.run();
});

namespace platform {

IdbfsSync::IdbfsSync(const std::filesystem::path& dataDir) {
    const std::string db = (dataDir / PreferenceStore::kFileName).string();
    std::snprintf(db_, sizeof db_, "%s", db.c_str());
    std::snprintf(wal_, sizeof wal_, "%s-wal", db.c_str());
    dbStamp_ = StampOf(db_);
    walStamp_ = StampOf(wal_);
}

IdbfsSync::Stamp IdbfsSync::StampOf(const char* path) {
    struct stat st{};
    // A missing file gives -1 and -1, so its creation or removal counts as a change.
    if (stat(path, &st) != 0) return {};
    return {static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<long long>(st.st_size)};
}

void IdbfsSync::FrameEnd(Scene&) {
    // A commit in WAL mode may touch only the log, so the database's stamp alone would miss it.
    const Stamp db = StampOf(db_), wal = StampOf(wal_);
    if (db == dbStamp_ && wal == walStamp_) return;
    dbStamp_ = db;
    walStamp_ = wal;
    zintor_idbfs_sync();
}

} // namespace platform
#endif
// clang-format on
