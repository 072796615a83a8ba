#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

namespace jovra {

// Replaces `file` with `bytes` so that a reader, or the file after a crash, holds
// either the old or the new content, never a mix: a temporary file in the same
// folder (its name never ends in .json, so a folder scan for stored files skips
// it), written and synced, then renamed over the target, and the folder synced.
// Returns the failure, or an empty error code on success.
std::error_code writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);
// As above, with the content given as consecutive pieces.
std::error_code writeFileAtomically(const std::filesystem::path& file, std::span<const std::string_view> pieces);

}  // namespace jovra
