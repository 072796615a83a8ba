#pragma once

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

    // Takes the lock on `folder` without ever waiting. A lock file that stands there but
    // cannot be used (another user's, one another user may open, or not a regular file)
    // is set aside for a fresh one. `unavailable` (with `error`) when no lock file can be
    // opened, it cannot be locked for another reason than a holder (a file system without
    // locks), or another process is replacing an unusable one just then. Tests pass a
    // `lockCall` that fails as such a file system does.
    explicit RecorderLock(const std::filesystem::path& folder, TryLock lockCall = tryExclusive);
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
