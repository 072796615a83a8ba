#pragma once

#include "link/DecodeResult.h"

#include <cstdint>
#include <optional>
#include <span>

namespace jovra {

struct SimulatorRun {
    bool isPaused = false;
    bool isReplaying = false;

    bool operator==(const SimulatorRun&) const = default;
};

// The aircraft's state from the flight-state datagram; each value only when the
// plug-in marked it available.
struct FlightState {
    std::optional<bool> onGround;
    std::optional<double> aglFt;
    std::optional<double> gLoad;
    std::optional<double> simTimeSec;
    std::optional<SimulatorRun> run;

    bool operator==(const FlightState&) const = default;

    static DecodeResult<FlightState, FlightStateDecodeError> decode(std::span<const std::uint8_t> datagram);
};

}  // namespace jovra
