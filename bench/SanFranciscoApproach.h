#pragma once

#include "link/AirportReport.h"
#include "link/RouteTrail.h"

// On final for San Francisco's 28R over the bay, with coasts on every side: the
// coastal picture that the map's gallery states and its frame bench share.
namespace jovra::sfo {

inline constexpr double kLatitude = 37.6052;
inline constexpr double kLongitude = -122.3378;
inline constexpr double kTrack = 298;

inline RouteTrail trail() {
    RouteTrail route;
    for (int i = 40; i >= 0; --i) route.append(kLatitude - i * 0.0009, kLongitude + i * 0.0021, kTrack);
    return route;
}

// The periodic report there: SFO's four runways and two more airports.
inline AirportReport airports() {
    AirportReport report;
    report.indexReady = true;
    report.scanFinished = true;
    report.originLatitude = kLatitude;
    report.originLongitude = kLongitude;
    report.airports = {{"KSFO", 37.6189, -122.3750}, {"KOAK", 37.7213, -122.2208}, {"KSQL", 37.5119, -122.2495}};
    report.runways = {{0, "10L", "28R", 61, 37.6137, -122.3573, 37.6287, -122.3931},
                      {0, "10R", "28L", 61, 37.6119, -122.3590, 37.6263, -122.3934},
                      {0, "01R", "19L", 61, 37.6062, -122.3814, 37.6273, -122.3669},
                      {0, "01L", "19R", 61, 37.6080, -122.3839, 37.6282, -122.3700}};
    return report;
}

}  // namespace jovra::sfo
