/*
 * Each typed writer passes its bits to one loop that stores the lowest byte first, whatever the
 * host's byte order. The caller keeps `at` plus the width within N.
 */
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// Little-endian writers into a fixed-size datagram buffer (the counterpart of
// DatagramReader for the kinds the application sends).
namespace jovra::wire {

template <std::size_t N>
void putLittleEndian(std::array<std::uint8_t, N>& out, std::size_t at, std::uint64_t value, std::size_t width) {
    // Writing 0x1234 at 6 puts 0x34 in out[6] and 0x12 in out[7].
    for (std::size_t i = 0; i < width; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <std::size_t N>
void putUInt16(std::array<std::uint8_t, N>& out, std::size_t at, std::uint16_t v) {
    putLittleEndian(out, at, v, 2);
}
template <std::size_t N>
void putUInt32(std::array<std::uint8_t, N>& out, std::size_t at, std::uint32_t v) {
    putLittleEndian(out, at, v, 4);
}
template <std::size_t N>
void putFloat(std::array<std::uint8_t, N>& out, std::size_t at, float v) {
    // Sends the bit pattern; a plain conversion would turn 1.5 into 1.
    putLittleEndian(out, at, std::bit_cast<std::uint32_t>(v), 4);
}
template <std::size_t N>
void putDouble(std::array<std::uint8_t, N>& out, std::size_t at, double v) {
    putLittleEndian(out, at, std::bit_cast<std::uint64_t>(v), 8);
}

}  // namespace jovra::wire
