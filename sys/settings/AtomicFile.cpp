#include "sys/settings/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

}  // namespace

std::error_code writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    return writeFileAtomically(file, std::span<const std::string_view>(&bytes, 1));
}

std::error_code writeFileAtomically(const std::filesystem::path& file, std::span<const std::string_view> pieces) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::string pattern = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return lastError();
    std::error_code error;
    bool written = true;
    for (const std::string_view piece : pieces) written = written && writeAll(fd, piece);
    if (!written || ::fsync(fd) != 0) error = lastError();
    if (::close(fd) != 0 && !error) error = lastError();
    // Keep the permissions a settings or flight file would get from a plain create.
    if (!error && ::chmod(name.data(), 0644) != 0) error = lastError();
    if (!error && ::rename(name.data(), file.c_str()) != 0) error = lastError();
    if (error) {
        ::unlink(name.data());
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
