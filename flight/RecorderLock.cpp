#include "flight/RecorderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

// Whether something other than a regular file stands at `file`.
bool standsInTheWay(const std::filesystem::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

RecorderLock::RecorderLock(const std::filesystem::path& folder) {
    // The file is never removed: removing it would let a third process lock a new file
    // of the same name while the holder keeps the old one.
    const std::filesystem::path file = folder / kFileName;
    fd_ = openRegular(file);
    if (fd_ < 0 && standsInTheWay(file)) {
        // A lock on a FIFO, a link or a folder would guard nothing (or not open at all):
        // it goes aside, kept as it was, and a lock file of our own takes its place.
        std::error_code error;
        if (const auto moved = setAside(file, "not-a-file", error)) {
            std::fprintf(stderr, "JOVRA Desktop: %s was not a regular file; it was kept as %s\n",
                         escapedControls(file.string()).c_str(), escapedControls(moved->string()).c_str());
            fd_ = openRegular(file);
        } else {
            std::fprintf(stderr, "JOVRA Desktop: %s is not a regular file and could not be moved aside (%s)\n",
                         escapedControls(file.string()).c_str(), error.message().c_str());
            errno = error.value();
        }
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
