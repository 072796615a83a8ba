#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace jovra {

// Moves `file` (a file or folder of any kind) out of the way without losing or
// changing it: renamed in its own folder to its name, ".", `reason`, "-" and the UTC
// time ("settings.json.unreadable-20260314T090000Z"), with "-2", "-3"… added when
// that name is taken. Never replaces anything. The new path, or nothing with `error`
// set (the file then stays where it was).
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file, std::string_view reason,
                                              std::error_code& error);

}  // namespace jovra
