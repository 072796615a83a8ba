#include "sys/settings/PrivateDirectories.h"

#include <sys/stat.h>

#include <cerrno>

namespace jovra {

std::error_code createPrivateDirectories(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        if (part.empty() || part == made.root_path()) continue;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return {errno, std::generic_category()};
    if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    return {};
}

}  // namespace jovra
