#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flight/FlightRecord.h"
#include "scoring/RatingConfiguration.h"

namespace jovra {

// The rating page: the current rating, its components, the flights of its window and
// how it got there.
struct PilotRatingOverview {
    struct Component {
        std::optional<int> points;
        std::optional<int> delta;
        friend bool operator==(const Component&, const Component&) = default;
    };
    struct Flight {
        Uuid id;
        WallDate startedAt;
        std::optional<std::string> arrivalIdent;
        std::optional<std::string> aircraftICAO;
        int landing = 0;
        int approach = 0;
        int flight = 0;
        friend bool operator==(const Flight&, const Flight&) = default;
    };
    struct Point {
        Uuid id;
        int number = 0;  // place among all scored flights, from 1
        int rating = 0;
        bool isProvisional = true;
        friend bool operator==(const Point&, const Point&) = default;
    };

    int rating = 0;
    bool isProvisional = true;
    int scoredFlights = 0;
    int provisionalUntil = 0;
    Component landing;
    Component approach;
    Component consistency;
    std::vector<Flight> recent;  // the current window, newest first
    int notScoredInSpan = 0;
    std::vector<Point> progress;  // the last 10 scored flights, oldest first
    std::optional<int> sinceFirst;
    std::optional<int> fromLast;
    std::optional<WallDate> fromLastFlightAt;
    std::optional<WallDate> latestNotScoredAt;
    std::optional<int> highestFull;

    // Absent until a flight has been scored.
    static std::optional<PilotRatingOverview> make(const std::vector<FlightRecord>& records,
                                                   const RatingConfiguration& configuration);

    friend bool operator==(const PilotRatingOverview&, const PilotRatingOverview&) = default;
};

}  // namespace jovra
