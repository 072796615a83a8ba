#include "flight/RecorderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace jovra {

RecorderLock::RecorderLock(const std::filesystem::path& folder) {
    // The file is never removed: removing it would let a third process lock a new file
    // of the same name while the holder keeps the old one.
    fd_ = ::open((folder / kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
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
