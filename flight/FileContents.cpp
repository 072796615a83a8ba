#include "flight/FileContents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace jovra {

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::uint64_t limit) {
    // Non-blocking so that a FIFO given a .json name cannot stall the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || std::uint64_t(info.st_size) > limit) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    // One byte more than the size, so the end of the file is seen without growing.
    content.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    while (true) {
        if (done == content.size()) {  // the file grew
            if (done > limit) {
                ::close(fd);
                return std::nullopt;
            }
            content.resize(std::min<std::uint64_t>(content.size() * 2, limit + 1));
        }
        const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.resize(done);
    return content;
}

}  // namespace jovra
