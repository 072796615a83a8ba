#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Little-endian and fixed-width text readers over one datagram. The caller checks
// the length first; every reader also refuses to read past the end (yielding 0 or
// empty text), so a wrong offset cannot read outside the buffer.
namespace jovra::wire {

using Bytes = std::span<const std::uint8_t>;

std::uint16_t readUInt16(Bytes data, std::size_t at);
std::int16_t readInt16(Bytes data, std::size_t at);
std::uint32_t readUInt32(Bytes data, std::size_t at);
float readFloat(Bytes data, std::size_t at);
double readDouble(Bytes data, std::size_t at);
// Floats at `from`, from + by, ... up to and including `through`.
std::vector<float> readFloats(Bytes data, std::size_t from, std::size_t through, std::size_t by);

// The bytes of a `width`-byte field up to its first zero byte, as UTF-8 with each
// invalid sequence replaced by U+FFFD. Not trimmed; may be empty.
std::string fixedText(Bytes data, std::size_t at, std::size_t width);

// A 40-byte identity field: absent when it held invalid UTF-8 (or U+FFFD itself)
// or nothing but white space; otherwise trimmed of Unicode white space.
std::optional<std::string> identityText(Bytes data, std::size_t at);

// `bytes` as UTF-8, each invalid sequence (its maximal subpart) replaced by U+FFFD.
std::string decodeUtf8Lossy(std::span<const std::uint8_t> bytes);

}  // namespace jovra::wire
