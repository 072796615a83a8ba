/*
 * Renames a file within its own folder through a kernel call that refuses to replace, so a name
 * taken at the last moment is reported instead of overwritten. A collision leads to the next
 * numbered name; any other failure ends the attempt.
 */
#include "sys/settings/SetAside.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>

namespace jovra {

namespace {

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Renames without replacing: EEXIST when `to` is taken.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS can mean that the flag or the call is unsupported; other errors, EEXIST
    // among them, go straight to the caller.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link cannot replace either (files only).
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
        // Saved first, since the second unlink may change errno.
        const int failure = errno;
        ::unlink(to.c_str());
        return failure;
    }
    return 0;
}

}  // namespace

std::optional<std::filesystem::path> setAside(const std::filesystem::path& file, std::string_view reason,
                                              std::error_code& error) {
    std::string base = file.string();
    base += ".";
    base += reason;
    base += "-" + utcStamp();
    // Two calls within one second share a stamp, so the second gets "-2"; after "-999" the result
    // is file_exists.
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path target = n == 1 ? base : base + "-" + std::to_string(n);
        const int failure = renameNoReplace(file, target);
        if (failure == 0) {
            error.clear();
            return target;
        }
        if (failure != EEXIST) {
            error = std::error_code(failure, std::generic_category());
            return std::nullopt;
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

}  // namespace jovra
