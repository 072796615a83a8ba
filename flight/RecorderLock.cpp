#include "flight/RecorderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "sys/settings/SetAside.h"
#include "sys/text/EscapedControls.h"

namespace jovra {

namespace {

// What stands at the lock file's name, as far as the lock is concerned.
enum class Found {
    usable,      // a regular file of the user's own that no one else may open: opened
    missing,     // nothing, and none could be made
    unopenable,  // a regular file we may not open (another user's)
    notPrivate,  // a regular file another user owns or may open, and so could lock
    notAFile,    // a FIFO, a link, a folder…
    unknown,     // it could not be told (no descriptors left, the folder gone…)
};

// Opens the lock file only when it is a regular file of the user's own that no other
// user may open (or makes it as one): never through a link, and never waiting on a FIFO.
// A lock file that another user can open is one that another user can hold.
Found openLockFile(const std::filesystem::path& file, int& fd, int& failure) {
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return Found::usable;
    failure = errno;
    const bool opened = fd >= 0;
    if (opened) {
        ::close(fd);
        fd = -1;
    }
    if (::lstat(file.c_str(), &info) != 0) return errno == ENOENT ? Found::missing : Found::unknown;
    if (!S_ISREG(info.st_mode)) return Found::notAFile;
    if (opened) return Found::notPrivate;
    // A file that failed to open for want of descriptors or the like may be the one
    // another instance holds: only one we are not allowed to open is replaced.
    return failure == EACCES || failure == EPERM ? Found::unopenable : Found::unknown;
}

// The folder's own flock, tried once, while one process replaces an unusable lock file,
// so a second one that met the same file opens the replacement instead of moving it aside
// too. Never waited for: another user who may open the folder could hold it for good.
class FolderGuard {
public:
    explicit FolderGuard(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            failure_ = errno;
            return;
        }
        int rc;
        do {
            rc = RecorderLock::tryExclusive(fd_);
        } while (rc != 0 && errno == EINTR);
        held_ = rc == 0;
        if (!held_) failure_ = errno;
    }
    ~FolderGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

    bool held() const { return held_; }
    int failure() const { return failure_; }

private:
    int fd_;
    bool held_ = false;
    int failure_ = 0;
};

const char* reasonFor(Found found) {
    switch (found) {
    case Found::unopenable: return "unopenable";
    case Found::notPrivate: return "not-private";
    default: return "not-a-file";
    }
}

// A lock file that stands at the name but cannot be used goes aside, kept as it was,
// and one of our own takes its place: a FIFO, a link or a folder would guard nothing
// (or not open at all), one of another user's that we may not open would stop every
// instance from recording, and one another user may open lets that user keep this one
// from recording. -1 with errno when it fails, EWOULDBLOCK when another process is at it.
int replaceUnusable(const std::filesystem::path& folder, const std::filesystem::path& file) {
    const FolderGuard guard(folder);
    if (!guard.held()) {
        // The next try, a few seconds on, finds the replacement or does it itself.
        errno = guard.failure();
        return -1;
    }
    // Another instance may have replaced it while this one looked.
    int fd = -1;
    int failure = 0;
    const Found found = openLockFile(file, fd, failure);
    if (found == Found::usable) return fd;
    if (found == Found::missing || found == Found::unknown) {
        errno = failure;
        return -1;
    }
    std::error_code error;
    const auto moved = setAside(file, reasonFor(found), error);
    if (!moved) {
        // The owner says so once; the lock is tried again every few seconds.
        errno = error.value();
        return -1;
    }
    const std::string name = escapedControls(file.string());
    const std::string kept = escapedControls(moved->string());
    if (found == Found::unopenable)
        std::fprintf(stderr, "JOVRA Desktop: %s could not be opened (%s); it was kept as %s\n", name.c_str(),
                     std::strerror(failure), kept.c_str());
    else if (found == Found::notPrivate)
        std::fprintf(stderr, "JOVRA Desktop: %s was not private to this user; it was kept as %s\n", name.c_str(),
                     kept.c_str());
    else
        std::fprintf(stderr, "JOVRA Desktop: %s was not a regular file; it was kept as %s\n", name.c_str(),
                     kept.c_str());
    if (openLockFile(file, fd, failure) == Found::usable) return fd;
    errno = failure;
    return -1;
}

}  // namespace

int RecorderLock::tryExclusive(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

RecorderLock::RecorderLock(const std::filesystem::path& folder, TryLock lockCall) {
    // The file is never removed: removing it would let a third process lock a new file
    // of the same name while the holder keeps the old one.
    const std::filesystem::path file = folder / kFileName;
    int failure = 0;
    const Found found = openLockFile(file, fd_, failure);
    if (found == Found::missing || found == Found::unknown)
        errno = failure;  // nothing there and none could be made, or it cannot be told
    else if (found != Found::usable)
        fd_ = replaceUnusable(folder, file);
    if (fd_ < 0) {
        error_ = {errno, std::generic_category()};
        return;
    }
    int rc;
    do {
        rc = lockCall(fd_);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        outcome_ = Outcome::held;
        return;
    }
    error_ = {errno, std::generic_category()};
    outcome_ = errno == EWOULDBLOCK ? Outcome::heldElsewhere : Outcome::unavailable;
    ::close(fd_);
    fd_ = -1;
}

RecorderLock::~RecorderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace jovra
