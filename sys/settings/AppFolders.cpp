#include "sys/settings/AppFolders.h"
#include "sys/settings/PrivateDirectories.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace jovra::AppFolders {

namespace {

std::optional<std::filesystem::path> homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return std::filesystem::path(entry->pw_dir);
    return std::nullopt;
}

// The XDG rule: a variable that is unset, empty or relative is ignored.
std::optional<std::filesystem::path> baseDirectory(const char* variable, const char* homeRelative) {
    if (const char* value = std::getenv(variable); value && *value) {
        std::filesystem::path path(value);
        if (path.is_absolute()) return path;
    }
    auto home = homeDirectory();
    if (!home) return std::nullopt;
    return *home / homeRelative;
}

}  // namespace

std::optional<std::filesystem::path> configDirectory() {
    auto base = baseDirectory("XDG_CONFIG_HOME", ".config");
    if (!base) return std::nullopt;
    return *base / applicationFolderName;
}

std::optional<std::filesystem::path> supportDirectory() {
    auto base = baseDirectory("XDG_DATA_HOME", ".local/share");
    if (!base) return std::nullopt;
    return *base / applicationFolderName;
}

std::optional<std::filesystem::path> cacheDirectory() {
    auto base = baseDirectory("XDG_CACHE_HOME", ".cache");
    if (!base) return std::nullopt;
    return *base / applicationFolderName;
}

std::optional<std::filesystem::path> ensureSupportDirectory() {
    auto dir = supportDirectory();
    if (!dir) return std::nullopt;
    if (createPrivateDirectories(*dir)) return std::nullopt;
    return dir;
}

}  // namespace jovra::AppFolders
