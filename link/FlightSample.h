#pragma once

#include "link/AircraftIdentity.h"
#include "link/FlightState.h"
#include "link/FlightTelemetry.h"

#include <optional>
#include <string>

namespace jovra {

// One input of the flight recorder: the latest telemetry with the flight state
// just received, the nearest airport and the aircraft's identity.
struct FlightSample {
    FlightTelemetry telemetry;
    FlightState state;
    std::optional<std::string> nearestAirportIdent;
    std::optional<AircraftIdentity> identity;

    bool operator==(const FlightSample&) const = default;
};

}  // namespace jovra
