#include "app/StorageReason.h"

#include <cerrno>

namespace jovra::StorageReason {

bool isNoRoom(std::error_code error) { return error == std::errc::no_space_on_device || error.value() == EDQUOT; }

std::string text(std::error_code error) { return error.message(); }

}  // namespace jovra::StorageReason
