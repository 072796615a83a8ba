/*
 * Turns one flight snapshot and an optional picked airport into ready-to-draw text for the runways
 * pane. Work stops early with a placeholder when the airports are absent, the index isn't ready or
 * nothing is near. Otherwise one airport is chosen from the nearby list, and that choice drives
 * the buttons, the header and the runway rows. Values that are absent or not finite become the
 * shared missing text, so the view never has to test them. The spoken strings are assembled from
 * the finished fields and so repeat what is drawn.
 */
#include "flightbar/RunwaysPaneModel.h"

#include "flightbar/FixedText.h"
#include "ui/style/ReadoutFormat.h"

#include <cmath>

namespace jovra {
namespace {

// A bearing that is not finite gives the missing text, still followed by the T; finiteness is
// tested before the value reaches the formatter.
std::string bearingText(double degrees) {
    return (std::isfinite(degrees) ? ReadoutFormat::heading(static_cast<float>(degrees)) : ReadoutFormat::missing) +
           std::string("T");
}

RunwaysPaneModel::Row row(const RunwayMath::Runway& runway, const std::optional<WeatherConditions>& conditions) {
    using FlightBarStatus::Tone;
    RunwaysPaneModel::Row r;
    r.rwy = runway.name();
    r.hdg = RunwayMath::headingsText(runway);
    r.length = std::isfinite(runway.lengthFeet) ? ReadoutFormat::altitude(static_cast<float>(runway.lengthFeet)) + " FT"
                                                : ReadoutFormat::missing;
    // A width of zero or less counts as unknown, so 45 gives "45 M" while 0 gives the missing
    // text.
    r.width = std::isfinite(runway.widthMetres) && runway.widthMetres > 0 ? fixedText(runway.widthMetres, 0) + " M"
                                                                          : ReadoutFormat::missing;
    // Three outcomes: no weather gives the missing text, a wind of 1 kt or more gives the
    // components for the best end, and a lighter one such as 0.6 kt reads CALM. Only the middle
    // case changes the tone from its dim default.
    if (!conditions) {
        r.wind = ReadoutFormat::missing;
    } else if (conditions->windSpeedKt >= 1) {
        const auto end = RunwayMath::bestEnd(runway, conditions->windDirTrueDeg, conditions->windSpeedKt);
        r.wind = RunwayMath::componentsText(end.end, end.headwindKt, end.crosswindKt);
        r.windTone = Tone::go;
    } else {
        r.wind = "CALM";
    }
    return r;
}

}  // namespace

// The number of decimals is picked from the unrounded distance: 4.24 gives "4.2 NM" and 12.3 gives
// "12 NM".
std::string RunwaysPaneModel::distanceText(double nauticalMiles) {
    return fixedText(nauticalMiles, nauticalMiles < 10 ? 1 : 0) + " NM";
}

RunwaysPaneModel RunwaysPaneModel::make(const FlightFeed::Snapshot& flight,
                                        const std::optional<std::string>& selected) {
    RunwaysPaneModel m;
    if (!flight.airports) {
        m.placeholder = "Nearby runways appear once X-Plane and the JOVRA add-on are running.";
        return m;
    }
    const AirportReport& report = *flight.airports;
    if (!report.indexReady) {
        m.placeholder = report.scanFinished ? "The JOVRA add-on could not read X-Plane's airports."
                                            : "X-Plane's airports are still loading.";
        return m;
    }
    // Live telemetry gives the position when present; otherwise distances are measured from the
    // origin stored in the report.
    const double lat = flight.telemetry ? double(flight.telemetry->latDeg) : report.originLatitude;
    const double lon = flight.telemetry ? double(flight.telemetry->lonDeg) : report.originLongitude;
    const auto nearby = RunwayMath::nearby(report, kNearbyLimit, lat, lon);
    if (nearby.empty()) {
        m.placeholder = "No airports in X-Plane's data near the aircraft.";
        return m;
    }

    // The first entry is the fallback, so a picked airport that has dropped out of the list
    // doesn't leave the pane blank. The pointer refers into `nearby`, which must stay unchanged
    // while it is used: the button loop compares addresses to mark the selected one.
    const RunwayMath::Nearby* shown = &nearby.front();
    if (selected) {
        for (const auto& entry : nearby) {
            if (entry.ident == *selected) {
                shown = &entry;
                break;
            }
        }
    }
    m.shownIdent = shown->ident;
    for (const auto& entry : nearby) {
        m.airports.push_back({entry.ident, distanceText(entry.distanceNM), bearingText(entry.bearingDeg),
                              &entry == shown, "Show " + entry.ident + "'s runways"});
    }

    // No weather report and a report without conditions both end up as an empty optional, so the
    // code below has one case to test.
    const std::optional<WeatherConditions> conditions =
        flight.weather ? flight.weather->conditions : std::optional<WeatherConditions>{};
    m.windText = aircraftWindText(conditions);
    m.weatherLine = conditions ? ReadoutFormat::pressure(static_cast<float>(conditions->qnhHpa)) + " \u00B7 " +
                                     ReadoutFormat::temperature(static_cast<float>(conditions->oatC))
                               : "No weather from X-Plane";

    // Detail is looked up by ident and may be absent. The null pointer then leaves the elevation
    // missing and also decides which message an empty table gets.
    const auto detailIt = flight.airportDetail.find(shown->ident);
    const AirportReport* detail = detailIt == flight.airportDetail.end() ? nullptr : &detailIt->second;
    const std::string elevation = detail && detail->fieldElevationFt
                                      ? ReadoutFormat::altitude(static_cast<float>(*detail->fieldElevationFt))
                                      : ReadoutFormat::missing;
    m.header = "ELEV " + elevation + " FT \u00B7 " + distanceText(shown->distanceNM) + " \u00B7 BRG " +
               bearingText(shown->bearingDeg);
    for (const auto& runway : RunwayMath::runways(shown->index, report, detail))
        m.rows.push_back(row(runway, conditions));
    if (m.rows.empty()) {
        m.noRunwaysMessage =
            detail ? "No land runways in X-Plane's data for this airport." : "Runways appear when X-Plane answers.";
    }
    return m;
}

std::string RunwaysPaneModel::spoken(const AirportButton& airport) {
    return airport.ident + " " + airport.distance + " " + airport.bearing;
}

std::string RunwaysPaneModel::spoken(const Row& row) {
    // The order must match `columns`, and there must be a figure for each column, because the loop
    // below is bounded by the columns and indexes both arrays.
    const std::string* figures[] = {&row.rwy, &row.hdg, &row.length, &row.width, &row.wind};
    std::string out;
    for (std::size_t i = 0; i < std::size(columns); ++i)
        out += (i ? " " : "") + std::string(columns[i]) + " " + *figures[i];
    return out;
}

std::string RunwaysPaneModel::windSpoken() const { return std::string(windTitle) + " " + windText + " " + weatherLine; }

std::string RunwaysPaneModel::detailSpoken() const { return shownIdent + " " + header; }

}  // namespace jovra
