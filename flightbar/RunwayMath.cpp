#include "flightbar/RunwayMath.h"

#include "link/Geo.h"
#include "ui/style/ReadoutFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace jovra {
namespace RunwayMath {
namespace {

std::string wholeText(double magnitude) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(magnitude));
    return std::string(buffer, result.ptr);
}

// Beyond this a rounded component no longer fits a 64-bit integer.
constexpr double kLargestComponent = 9.0e18;

}  // namespace

double distanceMetres(double lat1, double lon1, double lat2, double lon2) {
    return geo::haversineMetres(lat1, lon1, lat2, lon2, geo::kMeanEarthRadiusMetres);
}

std::string Runway::name() const { return endB.empty() ? endA : endA + " / " + endB; }

std::vector<Nearby> nearby(const AirportReport& report, int limit, double latitude, double longitude) {
    std::set<std::int64_t> withRunways;
    for (const RunwayStrip& strip : report.runways) withRunways.insert(strip.airport);

    std::vector<Nearby> withData;
    std::vector<Nearby> without;
    for (std::size_t i = 0; i < report.airports.size(); ++i) {
        const AirportSite& site = report.airports[i];
        if (site.id.empty()) continue;
        Nearby entry{static_cast<std::int64_t>(i), site.id,
                     distanceMetres(latitude, longitude, site.latitude, site.longitude) / geo::kMetresPerNauticalMile,
                     geo::initialBearingDeg(latitude, longitude, site.latitude, site.longitude)};
        (withRunways.count(entry.index) ? withData : without).push_back(std::move(entry));
    }
    const auto nearer = [](const Nearby& a, const Nearby& b) { return a.distanceNM < b.distanceNM; };
    std::stable_sort(withData.begin(), withData.end(), nearer);
    std::stable_sort(without.begin(), without.end(), nearer);
    withData.insert(withData.end(), without.begin(), without.end());
    withData.resize(std::min<std::size_t>(withData.size(), static_cast<std::size_t>(std::max(0, limit))));
    return withData;
}

Runway runway(const RunwayStrip& strip) {
    Runway r;
    r.endA = strip.endA;
    r.endB = strip.endB;
    r.widthMetres = strip.widthM;
    r.headingA = geo::initialBearingDeg(strip.aLatitude, strip.aLongitude, strip.bLatitude, strip.bLongitude);
    r.headingB = geo::initialBearingDeg(strip.bLatitude, strip.bLongitude, strip.aLatitude, strip.aLongitude);
    r.lengthFeet =
        distanceMetres(strip.aLatitude, strip.aLongitude, strip.bLatitude, strip.bLongitude) * geo::kFeetPerMetre;
    return r;
}

std::vector<Runway> runways(std::int64_t index, const AirportReport& report, const AirportReport* detail) {
    std::vector<Runway> result;
    for (const RunwayStrip& strip : report.runways) {
        if (strip.airport == index) result.push_back(runway(strip));
    }
    if (result.empty() && detail) {
        // A detail reply holds exactly one airport, at position 0.
        for (const RunwayStrip& strip : detail->runways) {
            if (strip.airport == 0) result.push_back(runway(strip));
        }
    }
    return result;
}

EndChoice bestEnd(const Runway& runway, double windFromDeg, double windSpeedKt) {
    const auto components = [&](double heading) {
        const double angle = (windFromDeg - heading) * geo::kRadiansPerDegree;
        return EndChoice{{}, windSpeedKt * std::cos(angle), windSpeedKt * std::sin(angle)};
    };
    EndChoice a = components(runway.headingA);
    a.end = runway.endA;
    if (!runway.endB.empty()) {
        EndChoice b = components(runway.headingB);
        if (b.headwindKt > a.headwindKt) {
            b.end = runway.endB;
            return b;
        }
    }
    return a;
}

std::string headingsText(const Runway& runway) {
    // ReadoutFormat prints "—" for a heading that is not finite.
    std::string text = ReadoutFormat::heading(static_cast<float>(runway.headingA));
    if (!runway.endB.empty()) text += " / " + ReadoutFormat::heading(static_cast<float>(runway.headingB));
    return text;
}

std::string componentsText(const std::string& end, double headwindKt, double crosswindKt) {
    const double head = std::round(headwindKt);
    const double cross = std::round(crosswindKt);
    // A weather report may carry a wind that is not finite; the row then has no figures.
    if (!std::isfinite(head) || !std::isfinite(cross) || std::fabs(head) > kLargestComponent ||
        std::fabs(cross) > kLargestComponent) {
        return end + "  " + ReadoutFormat::missing;
    }
    std::string text = end + "  ";
    text += head >= 0 ? "H " + wholeText(head) : "T " + wholeText(-head);
    text += " \u00B7 ";
    if (cross == 0)
        text += "X 0";
    else if (cross > 0)
        text += "X " + wholeText(cross) + "R";
    else
        text += "X " + wholeText(-cross) + "L";
    return text;
}

}  // namespace RunwayMath

std::string aircraftWindText(const std::optional<WeatherConditions>& conditions) {
    if (!conditions) return ReadoutFormat::missing;
    const float speed = static_cast<float>(conditions->windSpeedKt);
    if (!(speed >= 1)) return "CALM";  // a NaN speed is never a wind
    const float direction = static_cast<float>(conditions->windDirTrueDeg);
    if (!std::isfinite(speed) || !std::isfinite(direction)) return ReadoutFormat::missing;
    return ReadoutFormat::heading(direction) + "T/" + ReadoutFormat::speed(speed) + " KT";
}

}  // namespace jovra
