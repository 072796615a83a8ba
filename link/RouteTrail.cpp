#include "link/RouteTrail.h"

#include <cmath>

#include "link/Geo.h"
#include "link/MapHeadingResolver.h"

namespace jovra {

namespace {

// Equirectangular distance: exact enough over the few kilometres between trail points
// and far cheaper than the haversine.
double shortDistanceMetres(const RouteTrail::Point& a, const RouteTrail::Point& b) {
    const double north = (b.lat - a.lat) * 110540.0;
    const double east = (b.lon - a.lon) * 111320.0 * std::cos((a.lat + b.lat) / 2.0 * geo::kRadiansPerDegree);
    return std::sqrt(north * north + east * east);
}

}  // namespace

void RouteTrail::restart(Point p, std::optional<double> track) {
    points_.assign(1, p);
    spacingMetres_ = kInitialSpacingMetres;
    lastTrack_ = track;
}

bool RouteTrail::append(double lat, double lon, std::optional<double> track) {
    // A non-finite fix would poison every later distance; the feed never passes one.
    if (!std::isfinite(lat) || !std::isfinite(lon)) return false;
    const Point p{lat, lon};
    if (points_.empty()) {
        points_.push_back(p);
        lastTrack_ = track;
        return true;
    }
    const double distance = shortDistanceMetres(points_.back(), p);
    if (std::isnan(distance)) return false;
    if (distance > kRestartDistanceMetres) {
        // A jump (teleport, new flight) starts a new trail rather than drawing a line across the map.
        restart(p, track);
        return true;
    }
    if (distance < spacingMetres_) {
        if (!track || !lastTrack_) return false;
        const double turn = wrappedHeadingDifference(*track, *lastTrack_);
        if (!(std::fabs(turn) >= kTurnDegrees && distance >= kTurnMinimumMetres)) return false;
    }
    const bool full = points_.size() >= kDecimateAt;
    points_.push_back(p);
    lastTrack_ = track;
    if (full) decimate();
    return true;
}

void RouteTrail::decimate() {
    const Point last = points_.back();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points_.size(); i += 2) points_[kept++] = points_[i];
    points_.resize(kept);
    if (!(points_.back() == last)) points_.push_back(last);
    spacingMetres_ *= 2.0;
}

}  // namespace jovra
