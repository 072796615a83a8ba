#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace jovra {

// The one recorder of a support folder: an exclusive lock on a file inside it, held
// for the object's life and released by the kernel if the process dies, so a second
// process on the same folder (another session of the user, or one without a runtime
// folder to find the first) can tell it must not write there.
class RecorderLock {
public:
    enum class Outcome { held, heldElsewhere, unavailable };

    static constexpr const char* kFileName = "recorder.lock";

    // Tries a lock on an open file once: 0, or -1 with errno (EWOULDBLOCK: held elsewhere).
    using TryLock = int (*)(int fd);
    // flock's exclusive lock, without waiting.
    static int tryExclusive(int fd);

    // Whether a lock file that stood there already is one no other user can hold.
    using IsPrivate = bool (*)(const struct stat& info);
    // A regular file of the user's own that no group or other user may open.
    static bool ownAndPrivate(const struct stat& info);

    // Kept by one that tries the lock again and again: a lock file is set aside at most
    // once across its tries, so a file system that shows every file as not private in a
    // way the probe cannot see still gets no more than one set-aside file.
    struct SetAsideOnce {
        bool spent = false;
    };

    // Takes the lock on `folder` without ever waiting. A lock file made here is used
    // whatever mode the file system reports, and so is one that stood there and is not
    // private where the file system keeps no modes (a probe made private beside it does
    // not read so). One that stood there and cannot be used (another user's, one another
    // user may open, or not a regular file) is set aside for a fresh one, once per
    // `setAsides` (by default, this try's own); once that is spent, it stays and the try
    // is `unavailable` (EEXIST for one that is not private). `unavailable` (with `error`)
    // too when no lock file can be opened, it cannot be locked for another reason than a
    // holder (a file system without locks), or another process is replacing an unusable
    // one just then. Tests pass a `lockCall` that fails as such a file system does, and an
    // `isPrivate` that reads files as such a file system shows them.
    explicit RecorderLock(const std::filesystem::path& folder, TryLock lockCall = tryExclusive,
                          SetAsideOnce* setAsides = nullptr, IsPrivate isPrivate = ownAndPrivate);
    ~RecorderLock();
    RecorderLock(const RecorderLock&) = delete;
    RecorderLock& operator=(const RecorderLock&) = delete;

    Outcome outcome() const { return outcome_; }
    std::error_code error() const { return error_; }

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::unavailable;
    std::error_code error_;
};

}  // namespace jovra
