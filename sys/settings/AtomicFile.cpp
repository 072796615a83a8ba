#include "sys/settings/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace jovra {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates ".<target>.tmp-XXXXXX" next to the target with `mode` (0666 for a new file),
// so the umask (and a default ACL) applies as it would to the file itself; mkstemp
// would force 0600.
int createTemporary(const std::filesystem::path& folder, const std::string& target, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{0};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Unique enough to rarely collide; O_EXCL makes a collision only cost a retry.
        std::uint64_t bits = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 31 +
                             (std::uint64_t(::getpid()) << 20) + counter.fetch_add(1, std::memory_order_relaxed);
        std::string suffix(6, 'x');
        for (char& c : suffix) {
            c = letters[bits % (sizeof letters - 1)];
            bits /= sizeof letters - 1;
        }
        name = (folder / ("." + target + ".tmp-" + suffix)).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is EEXIST
}

}  // namespace

std::error_code writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    return writeFileAtomically(file, std::span<const std::string_view>(&bytes, 1));
}

std::error_code writeFileAtomically(const std::filesystem::path& file, std::span<const std::string_view> pieces) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // A replaced file keeps its permissions; a new one has those of a plain create,
    // which the kernel gives the temporary file from 0666 and the umask. The temporary
    // file is never more open than the file it replaces, not even before its chmod. A
    // link at the name is replaced like anything else that is not a regular file, as a
    // new file: the mode of whatever it points to is not ours to copy.
    struct stat old {};
    const bool replacing = ::lstat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string name;
    const int fd = createTemporary(folder, file.filename().string(), replacing ? old.st_mode & 0777 : 0666, name);
    if (fd < 0) return lastError();
    std::error_code error;
    bool written = !replacing || ::fchmod(fd, old.st_mode & 0777) == 0;
    for (const std::string_view piece : pieces) written = written && writeAll(fd, piece);
    if (!written || ::fsync(fd) != 0) error = lastError();
    if (::close(fd) != 0 && !error) error = lastError();
    if (!error && ::rename(name.c_str(), file.c_str()) != 0) error = lastError();
    if (error) {
        ::unlink(name.c_str());
        return error;
    }
    // The rename itself must reach the disk, or a crash could bring back the old file.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace jovra
