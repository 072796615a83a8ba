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

// The lock file, opened only when it is a regular file (or made as one): never through
// a link, and never waiting on a FIFO. -1 with errno otherwise; ENOTSUP for a file of
// another kind that opened.
int openRegular(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int failure = errno;
        ::close(fd);
        errno = failure;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = ENOTSUP;
        return -1;
    }
    return fd;
}

// Whether anything stands at `file`, and whether it is a regular file.
std::optional<bool> standsAsRegular(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
    return S_ISREG(info.st_mode);
}

// Holds the folder's own flock while one process replaces an unusable lock file, so a
// second one that met the same file opens the replacement instead of moving it aside too.
class FolderGuard {
public:
    explicit FolderGuard(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~FolderGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

private:
    int fd_;
};

// A lock file that stands at the name but cannot be used goes aside, kept as it was,
// and one of our own takes its place: a FIFO, a link or a folder would guard nothing
// (or not open at all), and one of another user's that we may not open would stop
// every instance from recording, or let each record as if alone. -1 with errno when
// it fails.
int replaceUnusable(const std::filesystem::path& folder, const std::filesystem::path& file) {
    const FolderGuard guard(folder);
    // Another instance may have replaced it while this one waited.
    if (const int fd = openRegular(file); fd >= 0) return fd;
    const int failure = errno;
    const std::optional<bool> regular = standsAsRegular(file);
    // A lock file that failed to open for want of descriptors or the like may be the
    // one another instance holds: only one we are not allowed to open is replaced.
    if (!regular || (*regular && failure != EACCES && failure != EPERM)) {
        errno = failure;
        return -1;
    }
    std::error_code error;
    const auto moved = setAside(file, *regular ? "unopenable" : "not-a-file", error);
    if (!moved) {
        // The owner says so once; the lock is tried again every few seconds.
        errno = error.value();
        return -1;
    }
    if (*regular)
        std::fprintf(stderr, "JOVRA Desktop: %s could not be opened (%s); it was kept as %s\n",
                     escapedControls(file.string()).c_str(), std::strerror(failure),
                     escapedControls(moved->string()).c_str());
    else
        std::fprintf(stderr, "JOVRA Desktop: %s was not a regular file; it was kept as %s\n",
                     escapedControls(file.string()).c_str(), escapedControls(moved->string()).c_str());
    return openRegular(file);
}

}  // namespace

RecorderLock::RecorderLock(const std::filesystem::path& folder) {
    // The file is never removed: removing it would let a third process lock a new file
    // of the same name while the holder keeps the old one.
    const std::filesystem::path file = folder / kFileName;
    fd_ = openRegular(file);
    if (fd_ < 0) {
        const int failure = errno;
        if (standsAsRegular(file))
            fd_ = replaceUnusable(folder, file);
        else
            errno = failure;  // nothing there, and none could be made
    }
    if (fd_ < 0) {
        error_ = {errno, std::generic_category()};
        return;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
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
