#include "app/StorageReason.h"

namespace jovra::StorageReason {

std::string text(std::error_code error) { return error.message(); }

}  // namespace jovra::StorageReason
