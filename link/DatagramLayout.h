#pragma once

#include <cstddef>
#include <cstdint>

// Byte layout of every datagram on the link between the application and the
// plug-in: magic numbers (four ASCII bytes read as a little-endian u32), versions
// and sizes. Offsets live with the code that reads or writes them.
namespace jovra::wire {

constexpr std::uint32_t magic(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}

constexpr std::uint32_t poseMagic = magic('K', 'V', 'X', 'T');
constexpr std::uint32_t queryMagic = magic('K', 'V', 'X', 'Q');
constexpr std::uint32_t statusMagic = magic('K', 'V', 'X', 'S');
constexpr std::uint32_t flightStateMagic = magic('K', 'V', 'X', 'F');
constexpr std::uint32_t airportsMagic = magic('K', 'V', 'X', 'A');
constexpr std::uint32_t weatherMagic = magic('K', 'V', 'X', 'W');
constexpr std::uint32_t identityMagic = magic('K', 'V', 'X', 'I');

constexpr std::uint16_t poseVersion = 4;
constexpr std::size_t poseSize = 48;

constexpr std::uint16_t helloVersion = 0;
constexpr std::uint16_t airportQueryVersion = 1;
constexpr std::size_t querySize = 14;
constexpr std::size_t queryIdentSize = 8;

constexpr std::uint16_t statusVersion = 4;  // the protocol version a connected plug-in speaks
constexpr std::size_t statusSize = 80;

constexpr std::size_t flightStateSize = 20;
constexpr std::size_t airportsHeaderSize = 20;
constexpr std::size_t airportsHeaderSizeV2 = 22;
constexpr std::size_t airportEntrySize = 16;
constexpr std::size_t runwayEntrySize = 28;
constexpr std::int16_t noFieldElevation = -32768;
constexpr std::size_t weatherSize = 186;
constexpr std::size_t identitySize = 88;

// Every kind but the query starts magic, version, flags: the fixed part a decoder
// checks before it knows the version.
constexpr std::size_t commonHeaderSize = 8;

}  // namespace jovra::wire
