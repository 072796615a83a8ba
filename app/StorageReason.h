#pragma once

#include <string>
#include <system_error>

namespace jovra::StorageReason {

// Why a folder cannot be written, as the notices and the Quit box give it.
std::string text(std::error_code error);

}  // namespace jovra::StorageReason
