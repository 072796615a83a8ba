#pragma once

#include "link/AirportReport.h"
#include "link/WeatherReport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jovra {

// Arithmetic behind the runways tab: nearest airports, runway headings and lengths,
// and the runway end that gets the most headwind. Pure functions of plain values.
namespace RunwayMath {

struct Runway {
    std::string endA;
    std::string endB;     // empty for a strip with a single named end
    double headingA = 0;  // true degrees, direction of travel using end A
    double headingB = 0;
    double lengthFeet = 0;
    double widthMetres = 0;
    std::string name() const;
    bool operator==(const Runway&) const = default;
};

struct Nearby {
    std::int64_t index = 0;  // position in the report's airports
    std::string ident;
    double distanceNM = 0;
    double bearingDeg = 0;
    bool operator==(const Nearby&) const = default;
};

struct EndChoice {
    std::string end;
    double headwindKt = 0;
    double crosswindKt = 0;  // positive: from the right of the direction of travel
};

// Airports with runway data first, each group nearest first (stable), at most `limit`.
std::vector<Nearby> nearby(const AirportReport& report, int limit, double latitude, double longitude);
Runway runway(const RunwayStrip& strip);
// The report's strips of airport `index`; when it has none, the detail reply's strips
// of its single airport.
std::vector<Runway> runways(std::int64_t index, const AirportReport& report, const AirportReport* detail);
EndChoice bestEnd(const Runway& runway, double windFromDeg, double windSpeedKt);
std::string headingsText(const Runway& runway);
// "27  H 12 · X 4R". Non-finite components print "—" in place of the figure.
std::string componentsText(const std::string& end, double headwindKt, double crosswindKt);

double distanceMetres(double lat1, double lon1, double lat2, double lon2);

}  // namespace RunwayMath

// The wind at the aircraft: "270T/12 KT", "CALM", or "—" without conditions.
std::string aircraftWindText(const std::optional<WeatherConditions>& conditions);

}  // namespace jovra
