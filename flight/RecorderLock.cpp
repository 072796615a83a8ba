#include "flight/RecorderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "sys/settings/SetAside.h"
#include "sys/text/EscapedControls.h"

namespace jovra {

namespace {

// What stands at the lock file's name, as far as the lock is concerned.
enum class Found {
    usable,      // made just now, or a regular file of the user's own that no one else may open: opened
    missing,     // nothing, and none could be made
    unopenable,  // a regular file we may not open (another user's)
    notPrivate,  // a regular file another user owns or may open, and so could lock: opened
    notAFile,    // a FIFO, a link, a folder…
    unknown,     // it could not be told (no descriptors left, the folder gone…)
};

constexpr int kOpenFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// Makes the lock file, or opens the one that stands there: never through a link, and
// never waiting on a FIFO. One made here is as private as the file system lets it be,
// whatever mode or owner it then reports; one that stood there is checked, since a lock
// file that another user can open is one that another user can hold. `fd` is open for
// `usable` and `notPrivate`; `failure` says why for the others.
Found openLockFile(const std::filesystem::path& file, RecorderLock::IsPrivate isPrivate, int& fd, int& failure) {
    fd = -1;
    failure = 0;
    // A second round only when the file went between the two calls (set aside elsewhere).
    for (int round = 0; round < 2 && fd < 0; ++round) {
        fd = ::open(file.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) return Found::usable;
        if (errno != EEXIST) {
            failure = errno;
            return Found::missing;
        }
        fd = ::open(file.c_str(), kOpenFlags);
        if (fd < 0) failure = errno;
        if (fd < 0 && failure != ENOENT) break;
    }
    struct stat info {};
    if (fd >= 0) {
        const bool told = ::fstat(fd, &info) == 0;
        if (told && S_ISREG(info.st_mode)) return isPrivate(info) ? Found::usable : Found::notPrivate;
        // A FIFO or a device opened: something other than a lock file stands at the name.
        failure = told ? EEXIST : errno;
        ::close(fd);
        fd = -1;
        return told ? Found::notAFile : Found::unknown;
    }
    if (::lstat(file.c_str(), &info) != 0) return errno == ENOENT ? Found::missing : Found::unknown;
    if (!S_ISREG(info.st_mode)) return Found::notAFile;
    // A file that failed to open for want of descriptors or the like may be the one
    // another instance holds: only one we are not allowed to open is replaced.
    return failure == EACCES || failure == EPERM ? Found::unopenable : Found::unknown;
}

// Whether the file system beside `file` keeps the modes and owners it is given: a probe
// made private there reads so. Where it keeps none (CIFS with a fixed file_mode, vfat,
// NFS that maps every user to one), every lock file reads as not private, one made now
// included, so setting one aside gains nothing. As one that keeps them when no probe can
// be made.
bool keepsModes(const std::filesystem::path& file, RecorderLock::IsPrivate isPrivate) {
    const std::filesystem::path probe =
        file.parent_path() / ("." + file.filename().string() + ".probe-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return true;
    ::unlink(probe.c_str());
    struct stat info {};
    const bool kept = ::fstat(fd, &info) != 0 || isPrivate(info);
    ::close(fd);
    return kept;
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
// from recording. -1 with `failure` when it fails, EWOULDBLOCK when another process is
// at it.
int replaceUnusable(const std::filesystem::path& folder, const std::filesystem::path& file,
                    RecorderLock::IsPrivate isPrivate, RecorderLock::SetAsideOnce& setAsides, int& failure) {
    const FolderGuard guard(folder);
    if (!guard.held()) {
        // The next try, a few seconds on, finds the replacement or does it itself.
        failure = guard.failure();
        return -1;
    }
    // Another instance may have replaced it while this one looked.
    int fd = -1;
    const Found found = openLockFile(file, isPrivate, fd, failure);
    if (found == Found::usable || (found == Found::notPrivate && !keepsModes(file, isPrivate))) return fd;
    if (found == Found::missing || found == Found::unknown) return -1;
    if (fd >= 0) ::close(fd);
    const int openFailure = failure;
    std::error_code error;
    const auto moved = setAside(file, reasonFor(found), error);
    if (!moved) {
        // The owner says so once; the lock is tried again every few seconds.
        failure = error.value();
        return -1;
    }
    setAsides.spent = true;
    const std::string name = escapedControls(file.string());
    const std::string kept = escapedControls(moved->string());
    if (found == Found::unopenable)
        std::fprintf(stderr, "JOVRA Desktop: %s could not be opened (%s); it was kept as %s\n", name.c_str(),
                     std::strerror(openFailure), kept.c_str());
    else if (found == Found::notPrivate)
        std::fprintf(stderr, "JOVRA Desktop: %s was not private to this user; it was kept as %s\n", name.c_str(),
                     kept.c_str());
    else
        std::fprintf(stderr, "JOVRA Desktop: %s was not a regular file; it was kept as %s\n", name.c_str(),
                     kept.c_str());
    // One made here, or by another instance in the meantime; never one that another user
    // could have made open to all since.
    if (openLockFile(file, isPrivate, fd, failure) == Found::usable) return fd;
    if (fd >= 0) {
        ::close(fd);
        failure = EEXIST;
    }
    return -1;
}

}  // namespace

int RecorderLock::tryExclusive(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

bool RecorderLock::ownAndPrivate(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

RecorderLock::RecorderLock(const std::filesystem::path& folder, TryLock lockCall, SetAsideOnce* setAsides,
                           IsPrivate isPrivate) {
    // The file is never removed: removing it would let a third process lock a new file
    // of the same name while the holder keeps the old one.
    const std::filesystem::path file = folder / kFileName;
    SetAsideOnce ownSetAsides;
    if (!setAsides) setAsides = &ownSetAsides;
    int failure = 0;
    const Found found = openLockFile(file, isPrivate, fd_, failure);
    // A lock file that reads as not private is as private as can be where the file system
    // keeps no modes; where it keeps them, another user could hold it.
    const bool replace = found == Found::unopenable || found == Found::notAFile ||
                         (found == Found::notPrivate && keepsModes(file, isPrivate));
    if (replace && setAsides->spent) {
        // Set aside once already: what stands there now stays, and this one records
        // without the lock rather than hold one another user could hold.
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
            failure = EEXIST;
        }
    } else if (replace) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = replaceUnusable(folder, file, isPrivate, *setAsides, failure);
    }
    if (fd_ < 0) {
        error_ = {failure, std::generic_category()};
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
