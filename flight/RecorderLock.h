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

    // Takes the lock on `folder` without waiting. A lock file that stands there but
    // cannot be opened (another user's, or not a regular file) is set aside for a fresh
    // one. `unavailable` (with `error`) when no lock file can be opened, or it cannot be
    // locked for another reason than a holder.
    explicit RecorderLock(const std::filesystem::path& folder);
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
