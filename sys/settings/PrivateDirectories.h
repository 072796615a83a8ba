#pragma once

#include <filesystem>
#include <system_error>

namespace jovra {

// Creates `folder` with every missing parent, each new one readable by the user alone
// (0700), as the XDG base directory rules ask of the folders an application makes for
// its data: others on the machine then can neither read the files nor take locks on
// them. Folders that exist keep their modes. No error when `folder` is a folder at the end.
std::error_code createPrivateDirectories(const std::filesystem::path& folder);

}  // namespace jovra
