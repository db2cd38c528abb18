#include "platform/store/detail/StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr const char* kLockFileName = "prefs.lock";

// The desktop back end: an exclusive flock on a file of the folder, held while the object lives.
// flock belongs to the open file, so even two stores of one process exclude each other, and the
// descriptor is not inherited by programs this one starts.
class FileStoreLock final : public StoreLock {
public:
    explicit FileStoreLock(const std::filesystem::path& dataDir) : file_(dataDir / kLockFileName) {
        // The holder removes the file when it lets go; a copy that opened the old file just before
        // must not take a lock nobody else can see, so the lock counts only on the file that is
        // still there under the name.
        for (int attempt = 0; attempt < 8; ++attempt) {
            fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
            // A lock file left behind read-only still takes a lock: flock needs no write access.
            if (fd_ < 0 && errno == EACCES) fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd_ < 0) {
                state_ = State::Unavailable;
                reason_ = "cannot create the lock file " + file_.string() + ": " + std::strerror(errno);
                return;
            }
            int rc;
            do {
                rc = ::flock(fd_, LOCK_EX | LOCK_NB);
            } while (rc != 0 && errno == EINTR);
            if (rc != 0) {
                const int err = errno;
                ::close(fd_);
                fd_ = -1;
                if (err == EWOULDBLOCK) {
                    state_ = State::TakenByOther;
                    reason_ = "another copy of the game holds " + file_.string();
                } else {
                    state_ = State::Unavailable;
                    reason_ = "cannot lock " + file_.string() + ": " + std::strerror(err);
                }
                return;
            }
            struct stat held {
            }, named{};
            if (::fstat(fd_, &held) == 0 && ::stat(file_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return;
            ::close(fd_); // the file was removed under us: take the one there now
            fd_ = -1;
        }
        state_ = State::Unavailable;
        reason_ = "the lock file " + file_.string() + " keeps changing";
    }
    ~FileStoreLock() override {
        if (fd_ < 0) return;
        // Removed while still held, then released: the folder is left as it was found.
        ::unlink(file_.c_str());
        ::close(fd_);
    }
    State state() const override { return state_; }
    const std::string& reason() const override { return reason_; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
    State state_ = State::Held;
    std::string reason_;
};

} // namespace

std::unique_ptr<StoreLock> TakeStoreLock(const std::filesystem::path& dataDir) {
    return std::make_unique<FileStoreLock>(dataDir);
}

} // namespace platform
