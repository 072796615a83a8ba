#include "link/FlightState.h"

#include "link/HeaderCheck.h"

namespace jovra {

DecodeResult<FlightState, FlightStateDecodeError> FlightState::decode(std::span<const std::uint8_t> datagram) {
    using namespace wire;
    if (auto error = checkSingleVersionHeader<FlightStateDecodeError>(datagram, flightStateMagic, flightStateSize))
        return *error;

    // Values are taken as sent: the recorder judges them.
    const std::uint16_t flags = readUInt16(datagram, 6);
    FlightState state;
    if (flags & 0x01) state.onGround = (flags & 0x02) != 0;
    if (flags & 0x04) state.aglFt = readFloat(datagram, 8);
    if (flags & 0x08) state.gLoad = readFloat(datagram, 12);
    if (flags & 0x10) state.simTimeSec = readFloat(datagram, 16);
    if (flags & 0x20) state.run = SimulatorRun{(flags & 0x40) != 0, (flags & 0x80) != 0};
    return state;
}

}  // namespace jovra
