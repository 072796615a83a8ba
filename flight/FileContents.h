#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace jovra {

// Larger than any real flight can be stored: the recorder writes at most about 37 MB
// (FlightRecorder::kMaxFileBytes). A larger file is damage, or a trap, and reading it
// whole would only exhaust memory.
inline constexpr std::uint64_t kMaxFlightFileBytes = 64ull << 20;

// Whether a link at the path is followed: the user may link a stored flight in, but
// a file the application itself leaves in its folder is never a link of its making.
enum class Links { follow, refuse };

// The whole content of a regular file; nothing for a missing, unreadable or special
// file, or one that holds (or grows to) more than `limit` bytes.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::uint64_t limit = kMaxFlightFileBytes);

// As above, into `buffer`, whose storage is reused from call to call, followed by
// `padding` blanks for a parser that reads ahead; the content's length, or nothing
// (also for a link, with Links::refuse).
std::optional<std::size_t> readWholeFile(const std::filesystem::path& path, std::string& buffer, std::size_t padding,
                                         std::uint64_t limit = kMaxFlightFileBytes, Links links = Links::follow);

}  // namespace jovra
