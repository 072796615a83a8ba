#pragma once

#include "flightbar/FlightBarStatus.h"
#include "flightbar/RunwayMath.h"
#include "link/FlightFeed.h"

#include <optional>
#include <string>
#include <vector>

namespace jovra {

// Everything the RUNWAYS tab shows, from one flight snapshot and the picked airport:
// a placeholder message, or the nearby list, the wind card and the runway table.
struct RunwaysPaneModel {
    struct AirportButton {
        std::string ident;
        std::string distance;  // "9.9 NM", "12 NM"
        std::string bearing;   // "087T"
        bool selected = false;
        std::string help;
    };
    struct Row {
        std::string rwy;
        std::string hdg;
        std::string length;
        std::string width;
        std::string wind;
        FlightBarStatus::Tone windTone = FlightBarStatus::Tone::dim;
    };

    static constexpr int kNearbyLimit = 3;
    static constexpr const char* title = "RUNWAYS";
    static constexpr const char* footer =
        "Runways from X-Plane's apt.dat via the JOVRA add-on \u00B7 wind at the aircraft";

    std::optional<std::string> placeholder;  // present: the tab shows only this message
    std::vector<AirportButton> airports;
    std::string windText;
    std::string weatherLine;
    std::string shownIdent;  // the airport the detail card shows; onShow gets it
    std::string header;      // "ELEV 1,234 FT · 4.2 NM · BRG 087T"
    std::vector<Row> rows;
    std::optional<std::string> noRunwaysMessage;

    static constexpr const char* columns[] = {"RWY", "HDG \u00B0T", "LENGTH", "WIDTH", "WIND"};
    static constexpr const char* windTitle = "WIND AT AIRCRAFT";

    // What a screen reader reads of an airport button, of a runway row (each figure after
    // its column's title), of the wind card and of the detail card's title line.
    static std::string spoken(const AirportButton& airport);
    static std::string spoken(const Row& row);
    std::string windSpoken() const;
    std::string detailSpoken() const;

    static RunwaysPaneModel make(const FlightFeed::Snapshot& flight, const std::optional<std::string>& selected);
    // "%.1f NM" below 10 NM, "%.0f NM" from there on.
    static std::string distanceText(double nauticalMiles);
};

}  // namespace jovra
