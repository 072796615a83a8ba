/*
 * Returns the header check's error if there is one, then reads each 40-byte text whose flag bit is
 * set; a flagged text that identityText() turns down leaves its field absent.
 */
#include "link/AircraftIdentity.h"

#include "link/HeaderCheck.h"

namespace jovra {

DecodeResult<AircraftIdentity, AircraftIdentityDecodeError> AircraftIdentity::decode(
    std::span<const std::uint8_t> datagram) {
    using namespace wire;
    if (auto error = checkSingleVersionHeader<AircraftIdentityDecodeError>(datagram, identityMagic, identitySize))
        return *error;

    const std::uint16_t flags = readUInt16(datagram, 6);
    AircraftIdentity identity;
    if (flags & 0x01) identity.tailNumber = identityText(datagram, 8);
    if (flags & 0x02) identity.icaoType = identityText(datagram, 48);
    return identity;
}

}  // namespace jovra
