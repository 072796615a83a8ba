#include "flight/FileContents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace jovra {

std::optional<std::size_t> readWholeFile(const std::filesystem::path& path, std::string& buffer, std::size_t padding,
                                         std::uint64_t limit, Links links) {
    // Non-blocking so that a FIFO given a .json name cannot stall the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::refuse ? O_NOFOLLOW : 0));
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || std::uint64_t(info.st_size) > limit) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than the size, so the end of the file is seen without growing. A
    // buffer that is already large enough is not shrunk first: growing it again would
    // clear every byte before the file overwrites them.
    std::size_t room = static_cast<std::size_t>(info.st_size) + 1;
    buffer.resize(std::max(buffer.size(), room + padding));
    std::size_t done = 0;
    while (true) {
        if (done == room) {  // the file grew
            if (done > limit) {
                ::close(fd);
                return std::nullopt;
            }
            room = static_cast<std::size_t>(std::min<std::uint64_t>(room * 2, limit + 1));
            buffer.resize(std::max(buffer.size(), room + padding));
        }
        const ssize_t n = ::read(fd, buffer.data() + done, room - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buffer.resize(done + padding);
    std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(done), padding, ' ');
    return done;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::uint64_t limit) {
    std::string content;
    const auto size = readWholeFile(path, content, 0, limit);
    if (!size) return std::nullopt;
    return content;
}

}  // namespace jovra
