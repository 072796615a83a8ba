#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace jovra {

// The whole content of a regular file; nothing for a missing, unreadable or special file.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace jovra
