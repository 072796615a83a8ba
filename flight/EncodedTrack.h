#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flight/FlightRecord.h"

namespace jovra {

// A track's text as encodeFlightRecord writes it, kept from one checkpoint of a flight
// to the next: the points already written are checked against the track by their
// fingerprints and reused while they still lead it, so only the points added since
// are formatted. A fingerprint takes 8 bytes where a copy of the point took 136.
struct EncodedTrack {
    std::vector<std::uint64_t> written;  // each written point's fingerprint
    std::string text;                    // each point's object followed by a comma
};

}  // namespace jovra
