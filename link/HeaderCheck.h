#pragma once

#include "link/DatagramLayout.h"
#include "link/DatagramReader.h"

#include <optional>

namespace jovra::wire {

// The checks of a one-version datagram kind, in the order every decoder makes
// them: fixed part, magic, version, the version's full size.
template <class Error>
std::optional<Error> checkSingleVersionHeader(Bytes datagram, std::uint32_t expectedMagic, std::size_t fullSize) {
    if (datagram.size() < commonHeaderSize) return Error::tooShort();
    if (readUInt32(datagram, 0) != expectedMagic) return Error::badMagic();
    if (const auto version = readUInt16(datagram, 4); version != 1) return Error::unsupportedVersion(version);
    if (datagram.size() < fullSize) return Error::tooShort();
    return std::nullopt;
}

}  // namespace jovra::wire
