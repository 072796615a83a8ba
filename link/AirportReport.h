#pragma once

#include "link/DecodeResult.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace jovra {

struct AirportSite {
    std::string id;
    double latitude = 0;
    double longitude = 0;

    bool operator==(const AirportSite&) const = default;
};

struct RunwayStrip {
    int airport = 0;  // index into the same report's airports, always valid
    std::string endA;
    std::string endB;
    double widthM = 0;
    double aLatitude = 0;
    double aLongitude = 0;
    double bLatitude = 0;
    double bLongitude = 0;

    bool operator==(const RunwayStrip&) const = default;
};

// Nearby airports with their runways (the periodic report), or one airport's
// runways and elevation (a detail reply).
struct AirportReport {
    double originLatitude = 0;
    double originLongitude = 0;
    bool indexReady = false;
    bool scanFinished = false;
    std::vector<AirportSite> airports;
    std::vector<RunwayStrip> runways;
    bool detail = false;
    std::optional<int> fieldElevationFt;

    bool operator==(const AirportReport&) const = default;

    static DecodeResult<AirportReport, AirportDecodeError> decode(std::span<const std::uint8_t> datagram);
};

}  // namespace jovra
