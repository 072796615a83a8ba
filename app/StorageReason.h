#pragma once

#include <string>
#include <system_error>

namespace jovra::StorageReason {

// Whether flights wait for room on the disk (or in the user's quota), not for a folder
// that cannot be written: freeing space is then what saves them.
bool isNoRoom(std::error_code error);
// Why a folder cannot be written, as the notices and the Quit box give it.
std::string text(std::error_code error);

}  // namespace jovra::StorageReason
