#pragma once

#include <string>
#include <vector>

#include "flight/BlackBoxState.h"
#include "flight/FlightRecord.h"

namespace jovra {

// A pilot's stored flights for the gallery: circuits at a few airports, flown by the
// test flight script and stored by the real recorder, so every figure a gallery state
// shows comes from the same scoring the application runs. Newest first, as the store
// returns them; the pilot flew one a day, the newest yesterday.
const std::vector<FlightRecord>& galleryFlights();

// The pilot's first `count` flights, newest first: a pilot early on.
std::vector<FlightRecord> firstGalleryFlights(std::size_t count);

// The newest stored flight at the airport `ident` (a landing there), or the newest one.
const FlightRecord& galleryFlightAt(const std::string& ident);

// The newest flight that was cut short (it stopped mid-air, with a telemetry gap).
const FlightRecord& galleryInterruptedFlight();

// Stopped on the runway 14 s after a landing: the phase machine counts down the rest of
// the minute at a standstill that ends the flight.
BlackBoxState galleryStoppedAfterLanding();

}  // namespace jovra
