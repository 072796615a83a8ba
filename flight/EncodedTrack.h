#pragma once

#include <string>
#include <vector>

#include "flight/FlightRecord.h"

namespace jovra {

// A track's text as encodeFlightRecord writes it, kept from one checkpoint of a flight
// to the next: the points already written are compared with the track bit for bit and
// reused while they still lead it, so only the points added since are formatted.
struct EncodedTrack {
    std::vector<TrackSample> points;  // as they were when written to `text`
    std::string text;                 // each point's object followed by a comma
};

}  // namespace jovra
