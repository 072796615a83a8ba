#pragma once

#include <filesystem>
#include <optional>

namespace jovra {

// Where the application keeps its files, following the XDG base directories.
// Each returns none when neither the XDG variable nor a home folder is known.
namespace AppFolders {

inline constexpr const char* applicationFolderName = "JOVRA Desktop";

// $XDG_CONFIG_HOME/JOVRA Desktop (default ~/.config/JOVRA Desktop): settings.
std::optional<std::filesystem::path> configDirectory();

// $XDG_DATA_HOME/JOVRA Desktop (default ~/.local/share/JOVRA Desktop): stored flights.
std::optional<std::filesystem::path> supportDirectory();

// $XDG_CACHE_HOME/JOVRA Desktop (default ~/.cache/JOVRA Desktop): files that can be fetched again.
std::optional<std::filesystem::path> cacheDirectory();

// supportDirectory(), created with its parents when missing; none when that fails.
std::optional<std::filesystem::path> ensureSupportDirectory();

}  // namespace AppFolders
}  // namespace jovra
